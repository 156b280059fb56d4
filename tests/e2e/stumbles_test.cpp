// Journeys of a user who strays: keys the program has no use for, a
// receiver or a port that does not work, a terminal that is too small.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "journey_fixture.h"

namespace e2e {
namespace {

class Stumble : public JourneyFixture {};

// What terminals send for keys the program has no use for.
constexpr const char* kStrayKeys[] = {
    "\x1bx",       // Alt+x
    "\x1b[1;2B",   // Shift+Down
    "\x1b[99~",    // a function key the terminal description does not know
    "\x1b[[K",     // F11 on the Linux console
    "\x1b\x1b[A",  // Alt+Up from rxvt
    "\x1bOX",      // an unknown SS3 key
};

TEST_F(Stumble, AltAndUnknownFunctionKeysDoNothing) {
  ASSERT_NO_FATAL_FAILURE(SitDown());
  ASSERT_TRUE(desk.WaitForValue(kFrequencySpot, "0145.010000"));
  // On the main screen: not the exit, and the next key acts as typed.
  int khz = 10;
  for (const char* stray : kStrayKeys) {
    SCOPED_TRACE(std::string(stray + 1));
    desk.SendBytes(stray);
    desk.Press(Key::kUp);
    ++khz;
    ASSERT_TRUE(desk.WaitForValue(kFrequencySpot, "0145.0" + std::to_string(khz) + "000"));
  }

  // In a value being typed: no cancel, the edit goes on.
  desk.Type("f");
  ASSERT_TRUE(desk.WaitForText("Enter frequency to switch to"));
  desk.Type("14");
  for (const char* stray : kStrayKeys) desk.SendBytes(stray);
  desk.Type("6.5");
  desk.Press(Key::kEnter);
  ASSERT_TRUE(desk.WaitForScreen([](const VtScreen& s) { return !s.Contains("Enter frequency"); },
                                 "the banner back"));
  EXPECT_TRUE(WaitForReceiverAt("146.500000"));
  EXPECT_TRUE(desk.WaitForValue(kFrequencySpot, "0146.500000"));

  // A lone Esc is still the way out.
  ASSERT_NO_FATAL_FAILURE(LeaveWithEsc());
}

}  // namespace
}  // namespace e2e
