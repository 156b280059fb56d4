// A serial port on Linux: a tty device opened raw 8N1, exclusively, with
// DTR and RTS on.  When the device goes away while open (a USB adapter
// pulled, the far end of a pseudo-terminal closed) the port behaves like an
// unplugged interface: writes are lost, nothing is read, and the same path
// is tried again every half second with the same settings.
#pragma once

#include <string>
#include <string_view>

namespace rcv {

// The device of serial port `port`: "COMn" in the current directory when
// that name exists (normally a link, which may point nowhere yet), else
// `fallback` followed by n - 1.  Empty for a port other than 1 or 2.
std::string SerialDevicePath(int port, const std::string& fallback = "/dev/ttyS");

// The termios speed for `baud` bits per second; 0 for a speed the port
// does not offer.
unsigned SerialSpeed(long baud);

class SerialPort {
 public:
  static constexpr double kRetryInterval = 0.5;

  explicit SerialPort(std::string fallback = "/dev/ttyS") : fallback_(std::move(fallback)) {}
  ~SerialPort() { Close(); }
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // False when the port cannot be opened (no such port or device, busy,
  // not a tty, speed refused).  An open port is closed first.
  bool Open(int port, long baud);
  // Why the last Open failed, for the user: "COM1 (./COM1 -> /dev/pts/3):
  // Device or resource busy".
  const std::string& Failure() const { return failure_; }
  // The port and device Failure begins with: "COM1 (./COM1 -> /dev/pts/3)".
  const std::string& FailurePort() const { return failure_port_; }
  void Close();
  bool IsOpen() const { return open_; }
  // Open and the device present.
  bool Connected() const { return fd_ >= 0; }

  // The descriptor to watch for input, -1 while there is none.
  int PollFd() const { return fd_; }
  // The open descriptor when the device present is the character device
  // `rdev`, else -1: a second user of the same device shares it, as an
  // exclusive open would refuse a second one.
  int SharedFd(unsigned long rdev) const;
  // Takes the result of a poll on PollFd(); true when bytes are waiting.
  // A hang-up or error counts as the device gone.
  bool OnPollEvents(short revents);
  // Bytes kept from a device that has gone, not yet read.
  bool HasKeptBytes() const { return !kept_.empty(); }
  // When a device that has gone is to be tried again; a huge value when
  // nothing is due.
  double RetryDue() const;
  // Tries the device again when that is due.
  void Service();

  // Appends every byte waiting to `out`; returns how many.  Throws
  // ProgramError 57 once for each new burst of line errors.
  std::size_t Read(std::string& out);
  // Writes `bytes`; lost when the device is gone or stays blocked.
  void Write(std::string_view bytes);

 private:
  bool OpenDevice();
  void CloseDevice();
  // Moves whatever the device still yields into kept_.
  void Drain();
  void Lose();

  std::string fallback_;
  std::string path_;
  unsigned speed_ = 0;
  bool open_ = false;
  int fd_ = -1;
  double retry_at_ = 0;
  std::string kept_;
  long line_errors_ = -1;  // the driver's count at the last look
  std::string failure_;
  std::string failure_port_;
};

}  // namespace rcv
