// The platform on Linux: the terminal through ncursesw, serial ports through
// termios, printer ports through ppdev or a simulator socket, the shell,
// and a monotonic clock.
#pragma once

#include <deque>
#include <memory>
#include <string>

#include "platform/cell_grid.h"
#include "platform/linux_command.h"
#include "platform/linux_files.h"
#include "platform/linux_printer.h"
#include "platform/linux_serial.h"
#include "platform/linux_stream_server.h"
#include "platform/linux_terminal.h"
#include "platform/platform.h"

namespace rcv {

// Takes over the terminal; the terminal is restored when the platform is
// destroyed, and on every other way out of the process.  nullptr (with a
// message on standard error) when the terminal cannot be used.
std::unique_ptr<Platform> StartLinuxPlatform();

class LinuxPlatform : public Platform {
 public:
  // Keys typed ahead that are kept; more are dropped as they are read (the
  // main loop drops a backlog anyway), so that a paste of any size costs
  // neither memory nor time.  Enough for any field's value and Enter.
  static constexpr std::size_t kMaxPendingKeys = 64;

  // Without a terminal: the screen is kept but not shown, and no key comes.
  // SIGINT, SIGTERM and SIGHUP request a quit while the platform lives.
  LinuxPlatform();
  ~LinuxPlatform() override;
  LinuxPlatform(const LinuxPlatform&) = delete;
  LinuxPlatform& operator=(const LinuxPlatform&) = delete;

  void UseTerminal(std::unique_ptr<Terminal> terminal);

  void ClearScreen() override { screen_.Clear(); }
  void MoveCursor(int row, int column) override { screen_.MoveCursor(row, column); }
  int CursorRow() const override { return screen_.CursorRow(); }
  int CursorColumn() const override { return screen_.CursorColumn(); }
  void Write(std::string_view bytes) override { screen_.Write(bytes); }
  void NewLine() override { screen_.NewLine(); }
  void ShowCursor(bool visible) override { screen_.ShowCursor(visible); }

  std::string ReadKey() override;
  double Now() const override;
  void Wait(double deadline) override;
  void WaitSerial(double deadline) override;
  bool QuitRequested() const override;

  bool OpenSerial(int port, long baud) override { return serial_.Open(port, baud); }
  std::string SerialFailure() const override { return serial_.Failure(); }
  std::string SerialFailurePort() const override { return serial_.FailurePort(); }
  void CloseSerial() override { serial_.Close(); }
  std::size_t ReadSerial(std::string& out) override { return serial_.Read(out); }
  void WriteSerial(std::string_view bytes) override { serial_.Write(bytes); }

  std::uint16_t PrinterPortBase(int n) override { return printers_.Base(n); }
  void PortOut(std::uint16_t address, std::uint8_t value) override {
    printers_.Out(address, value);
  }
  std::uint8_t PortIn(std::uint16_t address) override { return printers_.In(address); }

  using Platform::RunCommand;
  int RunCommand(const std::string& line, const std::string& argument,
                 const std::function<void()>& meanwhile) override;
  bool CommandExists(const std::string& name) const override { return ProgramOnPath(name); }
  std::string Environment(const std::string& name) const override;

  StreamServer* Listen(const std::string& host, int port, std::string& reason) override;

  std::string LocalDateTime() const override { return LocalDateTimeText(); }
  AppendResult AppendToFile(const std::string& name, std::string_view bytes,
                            std::string& reason) override {
    return AppendToExistingFile(name, bytes, reason);
  }

  // The screen as the program wrote it.
  const CellGrid& screen() const { return screen_; }
  // The serial port, for a look at its state.
  const SerialPort& serial() const { return serial_; }
  // How often Wait has gone to sleep.
  long sleeps() const { return sleeps_; }
  // The server, once listening.
  const LinuxStreamServer* server() const { return server_.get(); }

 private:
  // Takes what the signal handlers noted and the keys waiting.
  void Collect() const;
  bool KeysHeld() const;
  void WaitFor(double deadline, bool keys);
  void UpdateScreen();

  CellGrid screen_;
  SerialPort serial_;
  PrinterPorts printers_{"/dev/parport", &serial_};
  std::unique_ptr<Terminal> terminal_;
  std::unique_ptr<LinuxStreamServer> server_;
  mutable std::deque<std::string> keys_;
  mutable bool quit_typed_ = false;
  mutable bool terminal_gone_ = false;
  long sleeps_ = 0;
};

}  // namespace rcv
