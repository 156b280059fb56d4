// A paste of any size into the real terminal: the keys kept waiting stay
// few, the rest are dropped as they are read.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/linux_platform.h"
#include "platform/linux_terminal.h"

namespace rcv::test {
namespace {

// In a child whose standard input and output are a pseudo-terminal, as
// curses takes them; the exit status is the number of keys read back.
TEST(LinuxPasteTest, KeysTypedAheadAreKeptUpToTheLimit) {
  int master = -1;
  int slave = -1;
  winsize size{25, 80, 0, 0};
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const std::string paste(1000, 'x');
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(60);
    close(master);
    close(ready[0]);
    if (dup2(slave, STDIN_FILENO) < 0 || dup2(slave, STDOUT_FILENO) < 0) _exit(255);
    setenv("TERM", "xterm", 1);
    LinuxPlatform platform;
    auto terminal = OpenCursesTerminal();
    if (!terminal) _exit(254);
    platform.UseTerminal(std::move(terminal));
    if (write(ready[1], "r", 1) != 1) _exit(253);
    // The whole paste waits to be read before the first key is taken.
    for (int waiting = 0; waiting < static_cast<int>(paste.size());) {
      usleep(1000);
      if (ioctl(STDIN_FILENO, FIONREAD, &waiting) != 0) _exit(252);
    }
    int count = 0;
    while (!platform.ReadKey().empty()) ++count;
    platform.UseTerminal(nullptr);
    _exit(count);
  }
  close(slave);
  close(ready[1]);
  char byte;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  // The paste in one write, far more than may be kept.  What the terminal
  // writes is read and thrown away, so that it never blocks.
  ASSERT_EQ(write(master, paste.data(), paste.size()), static_cast<ssize_t>(paste.size()));
  int status = 0;
  for (;;) {
    char buffer[4096];
    if (read(master, buffer, sizeof buffer) <= 0) break;
  }
  ASSERT_EQ(waitpid(child, &status, 0), child);
  close(master);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(LinuxPlatform::kMaxPendingKeys));
}

}  // namespace
}  // namespace rcv::test
