// The Linux serial port, driven against pseudo-terminals linked as COM1:
// the path rule, the line settings, exclusive use, bytes passed unchanged,
// and a device that goes away and comes back.
#include "platform/linux_serial.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "platform/linux_platform.h"
#include "scratch_dir.h"

namespace rcv::test {
namespace {

// A pseudo-terminal whose slave side stands for the serial device.
class Pty {
 public:
  Pty() {
    int slave = -1;
    if (openpty(&master_, &slave, nullptr, nullptr, nullptr) != 0) return;
    slave_name_ = ttyname(slave);
    close(slave);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  }
  ~Pty() { Close(); }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  bool ok() const { return master_ >= 0; }
  void LinkAs(const std::string& name) const {
    unlink(name.c_str());
    ASSERT_EQ(symlink(slave_name_.c_str(), name.c_str()), 0);
  }
  void Close() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }
  void Send(const std::string& bytes) const {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // What the program sent, until `size` bytes have come or nothing more
  // comes for a few seconds.
  std::string Receive(std::size_t size) const {
    std::string got;
    char buf[512];
    while (got.size() < size) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 5000) <= 0) break;
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
  }

 private:
  int master_ = -1;
  std::string slave_name_;
};

std::string AllByteValues() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  return bytes;
}

// Reads from the port until `size` bytes have come or nothing more comes.
std::string ReadUntil(SerialPort& port, std::size_t size) {
  std::string got;
  while (got.size() < size) {
    pollfd p{port.PollFd(), POLLIN, 0};
    if (port.PollFd() < 0 || poll(&p, 1, 5000) <= 0) break;
    port.Read(got);
  }
  return got;
}

class LinuxSerialTest : public ::testing::Test {
 protected:
  LinuxSerialTest() { pty.LinkAs("COM1"); }

  ScratchDir dir;
  Pty pty;
};

TEST(LinuxSerialPathTest, LocalNameFirstThenSystemDevice) {
  ScratchDir dir;
  ASSERT_EQ(symlink("/nonexistent/ttyUSB7", "COM1"), 0);  // dangling still counts
  EXPECT_EQ(SerialDevicePath(1, "/dev/ttyS"), "COM1");
  EXPECT_EQ(SerialDevicePath(2, "/dev/ttyS"), "/dev/ttyS1");
  WriteFile("COM3", "");
  for (int port : {0, 3, -1}) EXPECT_EQ(SerialDevicePath(port, "/dev/ttyS"), "") << port;

  SerialPort serial;
  EXPECT_FALSE(serial.Open(1, 1200));  // the link leads nowhere: no fallback
  EXPECT_FALSE(serial.Open(3, 1200));
}

TEST(LinuxSerialPathTest, OnlyTheListedSpeeds) {
  const struct {
    long baud;
    unsigned speed;
  } cases[] = {{300, B300},   {1200, B1200},   {2400, B2400}, {4800, B4800},
               {9600, B9600}, {19200, B19200}, {75, 0},       {600, 0},
               {38400, 0},    {115200, 0},     {0, 0},        {-1200, 0}};
  for (const auto& c : cases) EXPECT_EQ(SerialSpeed(c.baud), c.speed) << c.baud;
}

TEST_F(LinuxSerialTest, OpensRawAtTheGivenSpeed) {
  ASSERT_TRUE(pty.ok());
  SerialPort serial;
  EXPECT_FALSE(serial.Open(1, 38400));
  ASSERT_TRUE(serial.Open(1, 1200));
  termios t{};
  ASSERT_EQ(tcgetattr(serial.PollFd(), &t), 0);
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B1200));
  EXPECT_EQ(cfgetispeed(&t), static_cast<speed_t>(B1200));
  EXPECT_EQ(t.c_cflag & (CSIZE | PARENB | CSTOPB | CRTSCTS | CLOCAL | CREAD),
            static_cast<tcflag_t>(CS8 | CLOCAL | CREAD));
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
}

TEST_F(LinuxSerialTest, ExclusiveWhileOpen) {
  ASSERT_TRUE(pty.ok());
  SerialPort first;
  SerialPort second;
  ASSERT_TRUE(first.Open(1, 9600));
  EXPECT_FALSE(second.Open(1, 9600));
  first.Close();
  EXPECT_TRUE(second.Open(1, 9600));
  EXPECT_FALSE(first.Open(1, 9600));
}

TEST_F(LinuxSerialTest, NotATerminalIsNoPort) {
  unlink("COM1");
  WriteFile("COM1", "");
  SerialPort serial;
  EXPECT_FALSE(serial.Open(1, 1200));
}

// What the user is told when the port does not open: the port, the device
// behind it and the system's reason; the port and device come first, as
// FailurePort gives them.
TEST_F(LinuxSerialTest, FailureSaysWhichPortWhichDeviceAndWhy) {
  ASSERT_TRUE(pty.ok());
  char target[256] = {};
  ASSERT_GT(readlink("COM1", target, sizeof target - 1), 0);
  const std::string device = target;

  SerialPort first;
  SerialPort second;
  ASSERT_TRUE(first.Open(1, 1200));
  EXPECT_EQ(first.Failure(), "");
  EXPECT_EQ(first.FailurePort(), "");
  EXPECT_FALSE(second.Open(1, 1200));
  EXPECT_EQ(second.Failure(), "COM1 (./COM1 -> " + device + "): Device or resource busy");
  EXPECT_EQ(second.FailurePort(), "COM1 (./COM1 -> " + device + ")");
  EXPECT_FALSE(second.Open(3, 1200));
  EXPECT_EQ(second.Failure(), "COM3: no such port, only 1 and 2");
  EXPECT_EQ(second.FailurePort(), "COM3");
  EXPECT_FALSE(second.Open(2, 38400));
  EXPECT_EQ(second.Failure(), "COM2: no speed of 38400 baud");

  ASSERT_EQ(symlink("/nonexistent/ttyUSB7", "COM2"), 0);
  EXPECT_FALSE(second.Open(2, 1200));
  EXPECT_EQ(second.Failure(), "COM2 (./COM2 -> /nonexistent/ttyUSB7): No such file or directory");
  unlink("COM2");
  WriteFile("COM2", "");
  EXPECT_FALSE(second.Open(2, 1200));
  EXPECT_EQ(second.Failure(), "COM2 (./COM2): not a serial port");

  // Without a local name: the system's device.
  unlink("COM2");
  SerialPort fallback("/nonexistent/ttyS");
  EXPECT_FALSE(fallback.Open(2, 1200));
  EXPECT_EQ(fallback.Failure(), "COM2 (/nonexistent/ttyS1): No such file or directory");
  EXPECT_EQ(fallback.FailurePort(), "COM2 (/nonexistent/ttyS1)");
}

TEST_F(LinuxSerialTest, EveryByteValuePassesUnchangedBothWays) {
  ASSERT_TRUE(pty.ok());
  SerialPort serial;
  ASSERT_TRUE(serial.Open(1, 1200));
  const std::string bytes = AllByteValues();  // 00 03 0A 0D 11 13 1A 7F ... FF

  pty.Send(bytes);
  EXPECT_EQ(ReadUntil(serial, bytes.size()), bytes);

  serial.Write(bytes);
  EXPECT_EQ(pty.Receive(bytes.size()), bytes);
}

// A write that waits for room ends when its poll keeps failing (here: no
// descriptors allowed), the rest lost as when the port takes nothing; it
// runs in a child, which a write that spins would never end.
TEST_F(LinuxSerialTest, WriteEndsWhenItsPollKeepsFailing) {
  ASSERT_TRUE(pty.ok());
  const int filler = open("COM1", O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(filler, 0);
  SerialPort serial;
  ASSERT_TRUE(serial.Open(1, 1200));
  // Nobody reads the other side: the line fills up, until no more room
  // comes free as the terminal moves what it holds along.
  const std::string block(4096, 'x');
  for (pollfd room{filler, POLLOUT, 0}; poll(&room, 1, 200) > 0;) {
    while (write(filler, block.data(), block.size()) > 0) {
    }
  }

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit none{0, 0};
    if (setrlimit(RLIMIT_NOFILE, &none) != 0) _exit(2);
    serial.Write("FE");
    _exit(0);
  }
  // Readable once the child has ended.
  const int ended = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
  ASSERT_GE(ended, 0);
  pollfd p{ended, POLLIN, 0};
  poll(&p, 1, 15000);
  close(ended);
  int status = -1;
  if (waitpid(child, &status, WNOHANG) == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    ADD_FAILURE() << "the write did not end";
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  close(filler);
}

TEST_F(LinuxSerialTest, DeviceGoneAndBackIsTakenUpAgain) {
  ASSERT_TRUE(pty.ok());
  LinuxPlatform platform;
  ASSERT_TRUE(platform.OpenSerial(1, 1200));
  pty.Send("FE");
  platform.Wait(platform.Now() + 5);
  std::string got;
  platform.ReadSerial(got);
  EXPECT_EQ(got, "FE");

  // The device goes, and its name with it (as the simulator leaves): the
  // number of a closed pseudo-terminal is soon another program's.
  pty.Close();
  unlink("COM1");
  // While the device is away Wait sleeps to its deadline, waking only for
  // the attempts to take it up again.
  const double sleep = 1.2;
  const double start = platform.Now();
  const long sleeps_before = platform.sleeps();
  platform.Wait(start + sleep);
  EXPECT_GE(platform.Now(), start + sleep);
  const long attempts = static_cast<long>(sleep / SerialPort::kRetryInterval) + 1;
  EXPECT_LE(platform.sleeps() - sleeps_before, attempts + 2);
  EXPECT_TRUE(platform.serial().IsOpen());
  EXPECT_FALSE(platform.serial().Connected());
  platform.WriteSerial("lost");  // nowhere to go, and no failure
  got.clear();
  EXPECT_EQ(platform.ReadSerial(got), 0u);

  // A new device under the same name is opened with the same settings.
  Pty again;
  ASSERT_TRUE(again.ok());
  again.LinkAs("COM1");
  platform.Wait(platform.Now() + 2 * SerialPort::kRetryInterval + 0.1);
  ASSERT_TRUE(platform.serial().Connected());
  termios t{};
  ASSERT_EQ(tcgetattr(platform.serial().PollFd(), &t), 0);
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B1200));

  again.Send(std::string("\xFE\xFE\xE0\x08\xFD", 5));
  got.clear();
  platform.Wait(platform.Now() + 5);
  platform.ReadSerial(got);
  EXPECT_EQ(got, std::string("\xFE\xFE\xE0\x08\xFD", 5));
  platform.WriteSerial("back");
  EXPECT_EQ(again.Receive(4), "back");
}

TEST_F(LinuxSerialTest, CommandsDoNotInheritThePort) {
  ASSERT_TRUE(pty.ok());
  LinuxPlatform platform;
  ASSERT_TRUE(platform.OpenSerial(1, 1200));
  const int fd = platform.serial().PollFd();
  ASSERT_EQ(platform.RunCommand("test -e /proc/$$/fd/1", ""), 0);
  EXPECT_EQ(platform.RunCommand("test -e /proc/$$/fd/" + std::to_string(fd), ""), 1);
}

}  // namespace
}  // namespace rcv::test
