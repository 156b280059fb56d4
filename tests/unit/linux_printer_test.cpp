// The Linux printer ports: the address table, a port simulated on a Unix
// socket, and ports that are missing or fail.
#include "platform/linux_printer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux_serial.h"
#include "scratch_dir.h"

namespace rcv::test {
namespace {

// A simulated squelch cable: status bit 6 follows data line 0 (an open
// squelch).  Serves one connection at a time, `replies` of them at most.
class CableServer {
 public:
  // `idle` is the status while the squelch is closed; after `replies`
  // status replies (when not negative) the server hangs up.
  explicit CableServer(const std::string& path, bool answer = true, unsigned char idle = 0x7F,
                       int replies = -1)
      : answer_(answer), idle_(idle), replies_(replies) {
    listen_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    bound_ = bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
             listen(listen_, 4) == 0;
    thread_ = std::thread([this] { Serve(); });
  }
  ~CableServer() {
    stop_ = true;
    thread_.join();
    close(listen_);
  }
  CableServer(const CableServer&) = delete;
  CableServer& operator=(const CableServer&) = delete;

  bool ok() const { return bound_; }
  std::string log() {
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
  }
  int connections() const { return connections_; }
  // Ends the current connection, as a simulator that stops would.
  void Hangup() {
    hangup_ = true;
    while (!hung_up_) std::this_thread::yield();
  }

 private:
  void Serve() {
    int client = -1;
    unsigned char data = 0;
    bool want_value = false;
    while (!stop_) {
      if (hangup_ && !hung_up_) {
        if (client >= 0) close(client);
        client = -1;
        hung_up_ = true;
      }
      pollfd p{client >= 0 ? client : listen_, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      if (client < 0) {
        if (hangup_) continue;
        client = accept(listen_, nullptr, nullptr);
        ++connections_;
        continue;
      }
      unsigned char c;
      if (read(client, &c, 1) != 1) {
        close(client);
        client = -1;
        continue;
      }
      std::lock_guard<std::mutex> lock(mutex_);
      log_ += static_cast<char>(c);
      if (want_value) {
        data = c;
        want_value = false;
      } else if (c == 'W') {
        want_value = true;
      } else if (c == 'R' && answer_) {
        const unsigned char status = (data & 1) ? (idle_ & ~0x40) : idle_;
        [[maybe_unused]] ssize_t w = write(client, &status, 1);
        if (replies_ > 0 && --replies_ == 0) {
          close(client);
          client = -1;
          answer_ = false;
        }
      }
    }
    if (client >= 0) close(client);
  }

  int listen_ = -1;
  bool bound_ = false;
  bool answer_;
  unsigned char idle_;
  int replies_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> hangup_{false};
  std::atomic<bool> hung_up_{false};
  std::atomic<int> connections_{0};
  std::mutex mutex_;
  std::string log_;
  std::thread thread_;
};

class LinuxPrinterTest : public ::testing::Test {
 protected:
  // No parallel-port devices of the machine take part.
  LinuxPrinterTest() : ports(dir.path().string() + "/none/parport") {}

  // The squelch test as the program makes it: two writes, two reads.
  std::pair<std::uint8_t, std::uint8_t> Sample(std::uint16_t base) {
    ports.Out(base, 0x00);
    const std::uint8_t s0 = ports.In(base + 1);
    ports.Out(base, 0x01);
    const std::uint8_t s1 = ports.In(base + 1);
    return {s0, s1};
  }

  ScratchDir dir;
  PrinterPorts ports;
};

TEST_F(LinuxPrinterTest, BaseAddressesOfThePortsThatExist) {
  CableServer server("LPT1");
  ASSERT_TRUE(server.ok());
  WriteFile("LPT3", "");
  EXPECT_EQ(PrinterDevicePath(2, "/dev/parport"), "/dev/parport1");
  EXPECT_EQ(ports.Base(1), 0x378);
  EXPECT_EQ(ports.Base(2), 0);
  EXPECT_EQ(ports.Base(3), 0x3BC);
  EXPECT_EQ(ports.Base(0), 0);
  EXPECT_EQ(ports.Base(4), 0);
  ASSERT_EQ(symlink("LPT3", "LPT2"), 0);
  EXPECT_EQ(ports.Base(2), 0x278);
}

TEST_F(LinuxPrinterTest, SocketCarriesWritesAndStatusReads) {
  CableServer server("LPT1");
  ASSERT_TRUE(server.ok());
  // The first access connects, without the table being read first.
  EXPECT_EQ(Sample(0x378), std::make_pair(std::uint8_t{0x7F}, std::uint8_t{0x3F}));
  EXPECT_EQ(ports.Base(1), 0x378);
  EXPECT_EQ(Sample(0x378), std::make_pair(std::uint8_t{0x7F}, std::uint8_t{0x3F}));
  EXPECT_EQ(server.log(), std::string("W\0RW\1RW\0RW\1R", 12));
  EXPECT_EQ(server.connections(), 1);  // kept open
  EXPECT_EQ(ports.In(0x378), 0x01);    // the data register as last written
}

TEST_F(LinuxPrinterTest, FailingPortsReadAsSquelchClosed) {
  const auto closed = std::make_pair(PrinterPorts::kIdleStatus, PrinterPorts::kIdleStatus);
  {
    CableServer server("LPT1");
    ASSERT_TRUE(server.ok());
    ASSERT_EQ(ports.Base(1), 0x378);
    server.Hangup();
    EXPECT_EQ(Sample(0x378), closed);
  }
  {
    CableServer silent("LPT2", /*answer=*/false);
    ASSERT_TRUE(silent.ok());
    ASSERT_EQ(ports.Base(2), 0x278);
    EXPECT_EQ(Sample(0x278), closed);
  }
  ASSERT_EQ(symlink("/dev/null", "LPT3"), 0);  // a device that is no parallel port
  EXPECT_EQ(ports.Base(3), 0x3BC);
  EXPECT_EQ(Sample(0x3BC), closed);
  EXPECT_EQ(Sample(0x278), closed);  // gone
  EXPECT_EQ(ports.In(0x1234), PrinterPorts::kNoDevice);
}

// Gone between the two samples: the second read repeats the first instead
// of inventing a status that would read as an open squelch.
TEST_F(LinuxPrinterTest, PortLostBetweenTheTwoSamplesReadsClosed) {
  CableServer once("LPT1", /*answer=*/true, /*idle=*/0x78, /*replies=*/1);
  ASSERT_TRUE(once.ok());
  ASSERT_EQ(ports.Base(1), 0x378);
  const auto [s0, s1] = Sample(0x378);
  EXPECT_EQ(s0, 0x78);
  EXPECT_EQ(s1, s0);
}

// ---- A serial device as the squelch port ----

// The owner of the socket never accepts, and its backlog is full: a
// connect that waited would wait for ever, and no signal would end it.
// The port fails at once instead and reads as squelch closed.  (Run in a
// child that an alarm ends, so that a hang fails the test.)
TEST_F(LinuxPrinterTest, SocketWhoseOwnerNeverAcceptsFailsAtOnce) {
  const int owner = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(owner, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, "LPT1", sizeof addr.sun_path - 1);
  ASSERT_EQ(bind(owner, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(owner, 0), 0);
  std::vector<int> queued;
  for (int i = 0; i < 64; ++i) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    ASSERT_GE(fd, 0);
    queued.push_back(fd);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) break;
  }
  ASSERT_EQ(errno, EAGAIN) << "the backlog should be full";

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(60);
    const bool based = ports.Base(1) == 0x378;
    const bool closed =
        Sample(0x378) == std::make_pair(PrinterPorts::kIdleStatus, PrinterPorts::kIdleStatus);
    _exit(based && closed ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  for (int fd : queued) close(fd);
  close(owner);
}

TEST(SerialLinesStatusTest, EveryInputHasABitOfItsOwnAndOutputsNone) {
  const struct {
    int lines;
    std::uint8_t status;
  } cases[] = {
      {0, 0x07},
      {TIOCM_RNG, 0x0F},
      {TIOCM_CTS, 0x17},
      {TIOCM_DSR, 0x27},
      {TIOCM_CAR, 0x47},
      {TIOCM_DTR | TIOCM_RTS, 0x07},  // our own outputs read back change nothing
      {TIOCM_RNG | TIOCM_CTS | TIOCM_DSR | TIOCM_CAR, 0x7F},
  };
  for (const auto& c : cases) EXPECT_EQ(SerialLinesStatus(c.lines), c.status) << c.lines;
}

// How many of this process's descriptors are open on the device `path`.
int OpenCount(const std::string& path) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    if (std::filesystem::read_symlink(entry.path(), ec) == path) ++count;
  }
  return count;
}

class SerialSquelchPortTest : public LinuxPrinterTest {
 protected:
  SerialSquelchPortTest() {
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return;
    device = ttyname(slave);
    tcgetattr(slave, &before);
    close(slave);
  }
  ~SerialSquelchPortTest() override {
    if (master >= 0) close(master);
  }

  int master = -1;
  std::string device;
  termios before{};
};

TEST_F(SerialSquelchPortTest, DeviceWithoutModemLinesReadsClosedWithItsSettingsKept) {
  ASSERT_GE(master, 0);
  ASSERT_EQ(symlink(device.c_str(), "LPT1"), 0);
  EXPECT_EQ(ports.Base(1), 0x378);
  EXPECT_EQ(OpenCount(device), 1);
  // A pseudo-terminal has no modem lines: the port fails and reads closed.
  const auto [s0, s1] = Sample(0x378);
  EXPECT_EQ(s0, s1);
  EXPECT_EQ(s0, PrinterPorts::kIdleStatus);

  const int fd = open(device.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  termios after{};
  ASSERT_EQ(tcgetattr(fd, &after), 0);
  close(fd);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
}

TEST_F(SerialSquelchPortTest, TheCivPortsDeviceIsSharedNotOpenedAgain) {
  ASSERT_GE(master, 0);
  ASSERT_EQ(symlink(device.c_str(), "COM1"), 0);
  ASSERT_EQ(symlink("COM1", "LPT1"), 0);  // by way of the other name
  SerialPort serial;
  ASSERT_TRUE(serial.Open(1, 1200));
  PrinterPorts shared(dir.path().string() + "/none/parport", &serial);
  EXPECT_EQ(shared.Base(1), 0x378);
  EXPECT_EQ(OpenCount(device), 1);
  shared.Out(0x378, 0x01);
  shared.In(0x379);
  EXPECT_EQ(OpenCount(device), 1);
  // The CI-V port closed: nothing is opened in its place, the port reads as
  // before.
  const std::uint8_t last = shared.In(0x379);
  serial.Close();
  EXPECT_EQ(shared.In(0x379), last);
  EXPECT_EQ(OpenCount(device), 0);
}

}  // namespace
}  // namespace rcv::test
