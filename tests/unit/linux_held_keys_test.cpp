// Keys typed while the terminal is too small to show the screen are held
// until it is large enough again, then read as typed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <memory>
#include <string>

#include "platform/linux_platform.h"
#include "platform/linux_terminal.h"

namespace rcv::test {
namespace {

// A terminal whose size the test sets; its keys come down a pipe.
class FakeTerminal final : public Terminal {
 public:
  FakeTerminal(bool& too_small, int fds[2]) : too_small_(too_small), read_fd_(fds[0]) {}
  int InputFd() const override { return read_fd_; }
  void ReadKeys(std::deque<std::string>& keys, std::size_t, bool&) override {
    char c;
    while (read(read_fd_, &c, 1) == 1) keys.emplace_back(1, c);
  }
  void Update(CellGrid&) override {}
  void Resized() override {}
  bool TooSmall() const override { return too_small_; }
  void Suspend() override {}
  void Resume() override {}

 private:
  bool& too_small_;
  int read_fd_;
};

TEST(LinuxHeldKeysTest, KeysWaitWhileTheTerminalIsTooSmall) {
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_NONBLOCK), 0);
  bool too_small = true;
  {
    LinuxPlatform platform;
    platform.UseTerminal(std::make_unique<FakeTerminal>(too_small, fds));
    ASSERT_EQ(write(fds[1], "ab", 2), 2);
    EXPECT_EQ(platform.ReadKey(), "");
    // A held key does not end a wait: the wait sleeps to its deadline
    // rather than waking at once and spinning.
    const double deadline = platform.Now() + 0.05;
    const long sleeps = platform.sleeps();
    platform.Wait(deadline);
    EXPECT_GE(platform.Now(), deadline);
    EXPECT_LE(platform.sleeps() - sleeps, 3);
    EXPECT_EQ(platform.ReadKey(), "");

    too_small = false;
    platform.Wait(Platform::kNoDeadline);  // returns at once: keys wait
    EXPECT_EQ(platform.ReadKey(), "a");
    EXPECT_EQ(platform.ReadKey(), "b");
    EXPECT_EQ(platform.ReadKey(), "");
  }
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
}  // namespace rcv::test
