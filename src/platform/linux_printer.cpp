#include "platform/linux_printer.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "platform/linux_clock.h"
#include "platform/linux_serial.h"

namespace rcv {
namespace {

constexpr double kRetryInterval = 1.0;
// A simulated port that does not answer within this time has failed.
constexpr int kReplyTimeoutMs = 500;
// A simulated port that does not take the connection within this time has
// failed (its owner may never accept it).
constexpr int kConnectTimeoutMs = 100;

// Waits up to `timeout_ms` for `events` on `fd`.  A signal ends the wait as
// a failure, so that a quit is never held up here.
bool PollFor(int fd, short events, int timeout_ms) {
  pollfd pfd{fd, events, 0};
  return poll(&pfd, 1, timeout_ms) == 1 && (pfd.revents & events) != 0;
}

// The socket is never put in blocking mode: no call on it may hold the
// program beyond a short wait.
int ConnectSocket(const std::string& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) return -1;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) return fd;
  // A backlog that is full refuses at once (EAGAIN); a connection under way
  // gets its short time.
  int error = errno;
  if (error == EINPROGRESS && PollFor(fd, POLLOUT, kConnectTimeoutMs)) {
    socklen_t size = sizeof error;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
    if (error == 0) return fd;
  }
  close(fd);
  return -1;
}

bool SendAll(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t n = send(fd, bytes, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    // A peer that stopped reading fills the socket: the port has failed.
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::uint8_t SerialLinesStatus(int lines) {
  std::uint8_t status = 0x07;
  if (lines & TIOCM_RNG) status |= 0x08;
  if (lines & TIOCM_CTS) status |= 0x10;
  if (lines & TIOCM_DSR) status |= 0x20;
  if (lines & TIOCM_CAR) status |= 0x40;
  return status;
}

std::string PrinterDevicePath(int n, const std::string& fallback) {
  if (n < 1 || n > 3) return {};
  const std::string local = "LPT" + std::to_string(n);
  struct stat st {};
  if (lstat(local.c_str(), &st) == 0) return local;
  return fallback + std::to_string(n - 1);
}

PrinterPorts::~PrinterPorts() {
  for (int i = 0; i < 3; ++i) Fail(i);
}

void PrinterPorts::Fail(int index) {
  Port& p = ports_[index];
  if (p.fd >= 0) {
    if (p.kind == Kind::kParport) ioctl(p.fd, PPRELEASE);
    close(p.fd);
  }
  p.fd = -1;
  p.kind = Kind::kNone;
  p.retry_at = MonotonicSeconds() + kRetryInterval;
}

int PrinterPorts::Fd(int index) const {
  const Port& p = ports_[index];
  if (p.kind == Kind::kSharedSerial) return serial_ ? serial_->SharedFd(p.rdev) : -1;
  return p.fd;
}

bool PrinterPorts::Locate(int index) {
  const std::string path = PrinterDevicePath(index + 1, fallback_);
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) {
    Fail(index);
    return false;
  }
  Port& p = ports_[index];
  // A connection once made is kept.
  if (p.fd >= 0 || p.kind == Kind::kSharedSerial) return true;
  if (stat(path.c_str(), &st) != 0) {
    Fail(index);
    return true;
  }
  if (S_ISSOCK(st.st_mode)) {
    p.fd = ConnectSocket(path);
    p.kind = Kind::kSocket;
  } else if (S_ISCHR(st.st_mode) && serial_ && serial_->SharedFd(st.st_rdev) >= 0) {
    // The CI-V port's own device, held exclusively: use its descriptor.
    p.kind = Kind::kSharedSerial;
    p.rdev = st.st_rdev;
    return true;
  } else if (S_ISCHR(st.st_mode)) {
    // Never the controlling terminal, never waiting for a carrier, and a
    // serial device's settings stay as they are: only its lines are used.
    p.fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (p.fd >= 0 && isatty(p.fd)) {
      p.kind = Kind::kSerial;
    } else {
      p.kind = Kind::kParport;
      if (p.fd >= 0 && ioctl(p.fd, PPCLAIM) != 0) {
        close(p.fd);
        p.fd = -1;
      }
    }
  }
  if (p.fd < 0) Fail(index);
  return true;
}

bool PrinterPorts::Ready(int index) {
  Port& p = ports_[index];
  if (p.kind == Kind::kSharedSerial) return Fd(index) >= 0;
  if (p.fd >= 0) return true;
  if (MonotonicSeconds() < p.retry_at) return false;
  Locate(index);
  return p.fd >= 0;
}

std::uint16_t PrinterPorts::Base(int n) {
  if (n < 1 || n > 3) return 0;
  return Locate(n - 1) ? kBases[n - 1] : 0;
}

bool PrinterPorts::WriteData(int index, std::uint8_t value) {
  Port& p = ports_[index];
  if (p.kind == Kind::kSerial || p.kind == Kind::kSharedSerial) {
    const int fd = Fd(index);
    int lines = 0;
    if (ioctl(fd, TIOCMGET, &lines) != 0) return false;
    lines = (value & 0x01) ? (lines | TIOCM_DTR | TIOCM_RTS) : (lines & ~(TIOCM_DTR | TIOCM_RTS));
    return ioctl(fd, TIOCMSET, &lines) == 0;
  }
  if (p.kind == Kind::kParport) {
    unsigned char v = value;
    return ioctl(p.fd, PPWDATA, &v) == 0;
  }
  const char message[2] = {'W', static_cast<char>(value)};
  return SendAll(p.fd, message, sizeof message);
}

bool PrinterPorts::ReadStatus(int index, std::uint8_t& status) {
  Port& p = ports_[index];
  if (p.kind == Kind::kSerial || p.kind == Kind::kSharedSerial) {
    int lines = 0;
    if (ioctl(Fd(index), TIOCMGET, &lines) != 0) return false;
    status = SerialLinesStatus(lines);
    return true;
  }
  if (p.kind == Kind::kParport) {
    unsigned char s = 0;
    if (ioctl(p.fd, PPRSTATUS, &s) != 0) return false;
    status = s;
    return true;
  }
  if (!SendAll(p.fd, "R", 1)) return false;
  if (!PollFor(p.fd, POLLIN, kReplyTimeoutMs)) return false;
  unsigned char s = 0;
  if (recv(p.fd, &s, 1, 0) != 1) return false;
  status = s;
  return true;
}

void PrinterPorts::Out(std::uint16_t address, std::uint8_t value) {
  for (int i = 0; i < 3; ++i) {
    if (address != kBases[i]) continue;
    ports_[i].data = value;
    if (Ready(i) && !WriteData(i, value)) Fail(i);
  }
}

std::uint8_t PrinterPorts::In(std::uint16_t address) {
  for (int i = 0; i < 3; ++i) {
    if (address == kBases[i]) return ports_[i].data;
    if (address != kBases[i] + 1) continue;
    std::uint8_t status = ports_[i].status;
    if (Ready(i) && !ReadStatus(i, status)) {
      Fail(i);
      status = ports_[i].status;
    }
    ports_[i].status = status;
    return status;
  }
  return kNoDevice;
}

}  // namespace rcv
