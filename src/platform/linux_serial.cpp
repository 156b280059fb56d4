#include "platform/linux_serial.h"

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>

#include "platform/files.h"
#include "platform/linux_clock.h"
#include "platform/linux_poll.h"
#include "platform/platform.h"

namespace rcv {
namespace {

constexpr double kNever = 1e300;
// How long a write may wait for room in a port that does not take bytes.
constexpr int kWriteTimeoutMs = 2000;

bool IsGoneError(int error) { return error != EAGAIN && error != EWOULDBLOCK && error != EINTR; }

// Framing, parity and overrun errors the driver has counted so far; -1 when
// the device keeps no such count (a pseudo-terminal).
long LineErrorCount(int fd) {
  serial_icounter_struct counts{};
  if (ioctl(fd, TIOCGICOUNT, &counts) != 0) return -1;
  return static_cast<long>(counts.frame) + counts.parity + counts.overrun + counts.buf_overrun;
}

// The device as the user knows it: "./COM1 -> /dev/pts/3" for a link in
// the current directory, else the path itself.
std::string ShownPath(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  std::string shown = "./" + path;
  char target[4096];
  const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
  if (n > 0) shown += " -> " + std::string(target, static_cast<std::size_t>(n));
  return shown;
}

// The system's reason for `error`, with a hint where the device's group
// would let the user in.
std::string Reason(int error, const std::string& path) {
  std::string reason = SystemReason(error);
  struct stat st {};
  if ((error == EACCES || error == EPERM) && stat(path.c_str(), &st) == 0 && st.st_gid != 0) {
    if (const group* g = getgrgid(st.st_gid))
      reason += std::string(": join the group ") + g->gr_name;
  }
  return reason;
}

}  // namespace

std::string SerialDevicePath(int port, const std::string& fallback) {
  if (port != 1 && port != 2) return {};
  const std::string local = "COM" + std::to_string(port);
  struct stat st {};
  // The name counts even as a dangling link: the device behind it may come.
  if (lstat(local.c_str(), &st) == 0) return local;
  return fallback + std::to_string(port - 1);
}

namespace {

// The termios code of each speed of kSerialSpeeds, in the same order.
constexpr unsigned kTermiosSpeeds[] = {B300, B1200, B2400, B4800, B9600, B19200};
static_assert(std::size(kTermiosSpeeds) == std::size(kSerialSpeeds));

}  // namespace

unsigned SerialSpeed(long baud) {
  for (std::size_t i = 0; i < std::size(kSerialSpeeds); ++i) {
    if (kSerialSpeeds[i] == baud) return kTermiosSpeeds[i];
  }
  return 0;
}

bool SerialPort::Open(int port, long baud) {
  Close();
  const std::string name = "COM" + std::to_string(port);
  const std::string path = SerialDevicePath(port, fallback_);
  const unsigned speed = SerialSpeed(baud);
  failure_port_ = name;
  if (path.empty()) {
    failure_ = name + ": no such port, only 1 and 2";
    return false;
  }
  if (speed == 0) {
    failure_ = name + ": no speed of " + std::to_string(baud) + " baud";
    return false;
  }
  path_ = path;
  speed_ = speed;
  if (!OpenDevice()) {
    failure_port_ = name + " (" + ShownPath(path) + ")";
    failure_ = failure_port_ + ": " + failure_;
    return false;
  }
  failure_.clear();
  failure_port_.clear();
  open_ = true;
  return true;
}

bool SerialPort::OpenDevice() {
  const int fd = open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    failure_ = Reason(errno, path_);
    return false;
  }
  bool exclusive = false;
  auto fail = [this, fd, &exclusive](const std::string& why) {
    failure_ = why;
    // The exclusive flag outlives the descriptor on a pseudo-terminal.
    if (exclusive) ioctl(fd, TIOCNXCL);
    close(fd);
    return false;
  };
  auto system_fail = [this, &fail] { return fail(Reason(errno, path_)); };
  if (!isatty(fd)) return fail("not a serial port");
  // TIOCEXCL keeps other programs out, but not root; the lock does.  Either
  // way another program has the port.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    return errno == EWOULDBLOCK ? fail(SystemReason(EBUSY)) : system_fail();
  }
  if (ioctl(fd, TIOCEXCL) != 0) return system_fail();
  exclusive = true;

  termios t{};
  if (tcgetattr(fd, &t) != 0) return system_fail();
  cfmakeraw(&t);
  t.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
  t.c_cflag |= CS8 | CLOCAL | CREAD;
  t.c_iflag &= ~(IXON | IXOFF | IXANY);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  const auto speed = static_cast<speed_t>(speed_);
  const std::string refused = "the device does not take this speed";
  if (cfsetispeed(&t, speed) != 0 || cfsetospeed(&t, speed) != 0) return fail(refused);
  if (tcsetattr(fd, TCSANOW, &t) != 0) return system_fail();
  // tcsetattr succeeds when any part was taken: check that the speed was.
  termios now{};
  if (tcgetattr(fd, &now) != 0 || cfgetospeed(&now) != speed || cfgetispeed(&now) != speed ||
      (now.c_cflag & CSIZE) != CS8 || (now.c_cflag & (PARENB | CSTOPB | CRTSCTS)) != 0) {
    return fail(refused);
  }

  // A pseudo-terminal has no modem lines.
  const int lines = TIOCM_DTR | TIOCM_RTS;
  if (ioctl(fd, TIOCMBIS, &lines) != 0 && errno != ENOTTY && errno != EINVAL && errno != EIO) {
    return system_fail();
  }
  fd_ = fd;
  line_errors_ = LineErrorCount(fd);
  return true;
}

void SerialPort::CloseDevice() {
  if (fd_ < 0) return;
  // The exclusive flag outlives the descriptor on a pseudo-terminal.
  ioctl(fd_, TIOCNXCL);
  close(fd_);
  fd_ = -1;
}

void SerialPort::Close() {
  CloseDevice();
  open_ = false;
  kept_.clear();
}

void SerialPort::Lose() {
  CloseDevice();
  retry_at_ = MonotonicSeconds() + kRetryInterval;
}

void SerialPort::Drain() {
  char buf[4096];
  while (fd_ >= 0) {
    const ssize_t n = read(fd_, buf, sizeof buf);
    if (n > 0) {
      kept_.append(buf, static_cast<std::size_t>(n));
    } else if (n == 0 || IsGoneError(errno)) {
      // End of file on a tty means a hang-up.
      Lose();
    } else if (errno != EINTR) {
      break;
    }
  }
}

bool SerialPort::OnPollEvents(short revents) {
  if (fd_ < 0) return HasKeptBytes();
  if (revents & (POLLHUP | POLLERR | POLLNVAL)) {
    Drain();
    if (fd_ >= 0) Lose();
    return HasKeptBytes();
  }
  return (revents & POLLIN) != 0;
}

int SerialPort::SharedFd(unsigned long rdev) const {
  struct stat st {};
  if (fd_ < 0 || fstat(fd_, &st) != 0 || !S_ISCHR(st.st_mode) || st.st_rdev != rdev) return -1;
  return fd_;
}

double SerialPort::RetryDue() const { return open_ && fd_ < 0 ? retry_at_ : kNever; }

void SerialPort::Service() {
  if (!open_ || fd_ >= 0) return;
  const double now = MonotonicSeconds();
  if (now < retry_at_) return;
  if (!OpenDevice()) retry_at_ = now + kRetryInterval;
}

std::size_t SerialPort::Read(std::string& out) {
  Service();
  // A line error is reported before the read, which the caller repeats:
  // the bytes themselves stay in the driver and none is lost.
  if (fd_ >= 0 && line_errors_ >= 0) {
    const long errors = LineErrorCount(fd_);
    if (errors > line_errors_) {
      line_errors_ = errors;
      throw ProgramError{57};
    }
  }
  Drain();
  const std::size_t n = kept_.size();
  out += kept_;
  kept_.clear();
  return n;
}

void SerialPort::Write(std::string_view bytes) {
  Service();
  while (!bytes.empty() && fd_ >= 0) {
    const ssize_t n = write(fd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd_, POLLOUT, 0};
      const int rc = PollOrPause(&p, 1, kWriteTimeoutMs);
      if (rc == 0) return;  // the port takes nothing: the rest is lost
      if (rc > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) {
        Drain();
        if (fd_ >= 0) Lose();
      }
      continue;
    }
    Drain();
    if (fd_ >= 0) Lose();
  }
}

}  // namespace rcv
