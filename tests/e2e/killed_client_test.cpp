// A client of the simulated receiver killed with SIGKILL cannot clear the
// exclusive flag it set on the line; the simulator must, or every later
// open but root's fails with EBUSY.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "journey_fixture.h"

namespace e2e {
namespace {

class KilledClientTest : public JourneyFixture {};

// Whether the line under COM1 is exclusive now (root may open it anyway).
int ExclusiveFlag(const std::string& com) {
  const int fd = open(com.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return -1;
  int exclusive = -1;
  if (ioctl(fd, TIOCGEXCL, &exclusive) != 0) exclusive = -1;
  close(fd);
  return exclusive;
}

TEST_F(KilledClientTest, NextClientConnectsAfterAKill) {
  ASSERT_NO_FATAL_FAILURE(SitDown());
  std::size_t from = desk.ReceiverLog().size();
  desk.Signal(SIGKILL);
  ASSERT_TRUE(desk.WaitForExit());
  ASSERT_TRUE(desk.WaitForReceiver("client left", from));
  ASSERT_TRUE(desk.WaitForReceiver("line renewed", from));
  from = desk.ReceiverLog().size();
  EXPECT_EQ(ExclusiveFlag(desk.PathOf("COM1")), 0);
  ASSERT_TRUE(desk.WaitForReceiver("line renewed", from));  // the check was a client too

  // A client that sets the flag and goes without clearing it, as a killed
  // one does.
  from = desk.ReceiverLog().size();
  const int fd = open(desk.PathOf("COM1").c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ioctl(fd, TIOCEXCL), 0);
  close(fd);
  ASSERT_TRUE(desk.WaitForReceiver("line renewed", from));
  EXPECT_EQ(ExclusiveFlag(desk.PathOf("COM1")), 0);

  // And the program, restarted, works with the receiver again.
  desk.Start();
  ASSERT_TRUE(desk.WaitForMainScreen());
  desk.Press(Key::kUp);
  EXPECT_TRUE(WaitForReceiverAt("145.011000"));
  ASSERT_NO_FATAL_FAILURE(LeaveWithEsc());
}

}  // namespace
}  // namespace e2e
