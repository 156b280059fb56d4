// The printer ports LPT1 to LPT3 on Linux, at their PC addresses 0378,
// 0278 and 03BC (hexadecimal).  A port is a parallel-port device driven
// through ppdev, a serial device whose modem lines stand in for the
// printer-port lines, or a Unix stream socket that simulates one ('W' and
// the value write the data register, 'R' reads one status byte back).  A
// port that is missing or fails reads a constant status, that is as a
// squelch that never opens, and ignores writes.
//
// On a serial device, data line 0 drives DTR and RTS together, and CTS,
// DSR, DCD and RI are read into status bits 4, 5, 6 and 3: a cable that
// switches an output onto an input then works as on a printer port.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace rcv {

class SerialPort;

// The device of printer port `n` (1..3): "LPTn" in the current directory
// when that name exists, else `fallback` followed by n - 1.
std::string PrinterDevicePath(int n, const std::string& fallback = "/dev/parport");

// The status byte for the modem lines `lines` (TIOCM_* bits) of a serial
// device: RI bit 3, CTS bit 4, DSR bit 5, DCD bit 6; bits 0 to 2 set.
std::uint8_t SerialLinesStatus(int lines);

class PrinterPorts {
 public:
  static constexpr std::array<std::uint16_t, 3> kBases{0x378, 0x278, 0x3BC};
  // What the status register of a missing or failing port reads.
  static constexpr std::uint8_t kIdleStatus = 0x7F;
  // What an address that belongs to no port reads.
  static constexpr std::uint8_t kNoDevice = 0xFF;

  // `serial`, when given, is the CI-V port: a printer port on the same
  // device uses its descriptor instead of opening the device again.
  explicit PrinterPorts(std::string fallback = "/dev/parport", const SerialPort* serial = nullptr)
      : fallback_(std::move(fallback)), serial_(serial) {}
  ~PrinterPorts();
  PrinterPorts(const PrinterPorts&) = delete;
  PrinterPorts& operator=(const PrinterPorts&) = delete;

  // The port's base address when its device exists, else 0; connects to it.
  std::uint16_t Base(int n);
  void Out(std::uint16_t address, std::uint8_t value);
  std::uint8_t In(std::uint16_t address);

 private:
  enum class Kind { kNone, kSocket, kParport, kSerial, kSharedSerial };
  struct Port {
    Kind kind = Kind::kNone;
    int fd = -1;  // owned; a shared serial port asks the CI-V port each time
    unsigned long rdev = 0;
    std::uint8_t data = 0;
    // The last status read: what a failed read gives, so that a port that
    // fails between the two samples of a squelch test reads closed.
    std::uint8_t status = kIdleStatus;
    double retry_at = 0;
  };

  // Looks the device up and connects; true when the path exists.
  bool Locate(int index);
  // Connects a port not yet connected, at most once a second on access.
  bool Ready(int index);
  void Fail(int index);
  // The descriptor to use now, -1 when there is none.
  int Fd(int index) const;
  bool WriteData(int index, std::uint8_t value);
  bool ReadStatus(int index, std::uint8_t& status);

  std::string fallback_;
  const SerialPort* serial_;
  std::array<Port, 3> ports_{};
};

}  // namespace rcv
