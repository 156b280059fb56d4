#include <gtest/gtest.h>

#include "core/program_state.h"
#include "platform/virtual_platform.h"

TEST(Placeholder, StateDefaults) {
  rcv::VirtualPlatform io;
  rcv::ProgramState s(io);
  EXPECT_EQ(s.Frequency, "0145.010000");
}
