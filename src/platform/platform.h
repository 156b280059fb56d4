// The narrow set of machine services the program is written against: an
// 80 x 25 text screen, the keyboard, a monotonic seconds clock, one serial
// port, the printer-port registers, and the command interpreter.  Everything
// that touches the operating system lives behind this interface; tests use
// the virtual implementation, the program the Linux one.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/stream_server.h"

namespace rcv {

// The line speeds of the serial port, in bit/s: the configuration screen
// takes these and the port opens at them, nothing else.
inline constexpr long kSerialSpeeds[] = {300, 1200, 2400, 4800, 9600, 19200};

inline bool IsSerialSpeed(long baud) {
  return std::find(std::begin(kSerialSpeeds), std::end(kSerialSpeeds), baud) !=
         std::end(kSerialSpeeds);
}

// A failure of a platform service, carrying the program's error number
// (53 file not found, 57 device I/O error, 61 disk full, ...).  A failed
// file operation also names the file and keeps the system's errno, so that
// the report can say which file and why.
struct ProgramError {
  int number;
  std::string file = {};
  int system_error = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // --- Screen: rows 1..25, columns 1..80, text in UTF-8. ---
  virtual void ClearScreen() = 0;
  virtual void MoveCursor(int row, int column) = 0;
  virtual int CursorRow() const = 0;
  virtual int CursorColumn() const = 0;
  // Writes text at the cursor and moves it on by the columns it takes
  // (2 for a wide character), from column 80 to column 1 of the next row.
  // Every character shows as itself, a control character as its PC glyph.
  // Writing the last cell of row 25 never scrolls.
  virtual void Write(std::string_view text) = 0;
  // Moves to column 1 of the next row; scrolls only from row 25.
  virtual void NewLine() = 0;
  // Lines of text at the cursor: each "\n" starts a new line.
  void WriteLines(std::string_view text) {
    for (std::size_t end; (end = text.find('\n')) != std::string_view::npos;) {
      Write(text.substr(0, end));
      NewLine();
      text.remove_prefix(end + 1);
    }
    Write(text);
  }
  virtual void ShowCursor(bool visible) = 0;

  // --- Keyboard. ---
  // One key without waiting: "" when none is waiting, one character (its
  // UTF-8), or a zero byte followed by the PC scan code for an extended key.
  virtual std::string ReadKey() = 0;

  // --- Clock: monotonic seconds. ---
  virtual double Now() const = 0;

  // Sleeps until a key is waiting, serial bytes are waiting, the server has
  // events, a quit has been requested, or the clock reaches `deadline`
  // (whichever is first).
  // Returns at once when one of them already holds.  Pass kNoDeadline to
  // wait for an event only.
  static constexpr double kNoDeadline = 1e300;
  virtual void Wait(double deadline) = 0;

  // The same, except that keys do not end it: they stay waiting for a later
  // read.  For the waits on the receiver, which must not spin while the
  // user types ahead.
  virtual void WaitSerial(double deadline) { Wait(deadline); }

  // Ctrl-C typed, or SIGTERM / SIGHUP received: the program should leave
  // through its orderly exit at the next opportunity.
  virtual bool QuitRequested() const = 0;

  // --- Serial port (one open at a time). ---
  // Opens COM`port` raw 8N1 at `baud` (one of kSerialSpeeds); false when
  // it cannot be opened.
  virtual bool OpenSerial(int port, long baud) = 0;
  // Why the last OpenSerial failed, in words for the user: the port, its
  // device and the system's reason.
  virtual std::string SerialFailure() const = 0;
  // The port and its device that SerialFailure begins with ("COM1
  // (/dev/ttyUSB0)"): the part to shorten when a long path leaves no room
  // for the reason.
  virtual std::string SerialFailurePort() const = 0;
  virtual void CloseSerial() = 0;
  // Appends every received byte waiting to `out`; returns how many.
  virtual std::size_t ReadSerial(std::string& out) = 0;
  virtual void WriteSerial(std::string_view bytes) = 0;

  // --- Printer ports. ---
  // The BIOS table word for printer port n (1..3): its base address, or 0.
  virtual std::uint16_t PrinterPortBase(int n) = 0;
  virtual void PortOut(std::uint16_t address, std::uint8_t value) = 0;
  virtual std::uint8_t PortIn(std::uint16_t address) = 0;

  // --- Command interpreter: runs the line with the terminal handed over
  // and waits for it to end; returns its exit status.  The line finds
  // `argument` as its first parameter ("$1"), which the interpreter never
  // parses.  Meanwhile `meanwhile`, when given, runs whenever the server
  // has events. ---
  virtual int RunCommand(const std::string& line, const std::string& argument,
                         const std::function<void()>& meanwhile) = 0;
  int RunCommand(const std::string& line, const std::string& argument) {
    return RunCommand(line, argument, {});
  }
  // Whether `name` is a program the command interpreter can run: a file
  // that may be executed, by its path when `name` has a "/", else found
  // along PATH.
  virtual bool CommandExists(const std::string& name) const = 0;
  // The value of the environment variable `name`, "" when it is not set.
  virtual std::string Environment(const std::string& name) const = 0;

  // --- Network: one TCP server. ---
  // Listens on host:port; from then on the waits wake for its clients too.
  // Nullptr, with the reason in words, when it cannot.
  virtual StreamServer* Listen(const std::string& host, int port, std::string& reason) = 0;

  // --- Wall clock: the local date and time, "YYYY-MM-DDTHH:MM:SS". ---
  virtual std::string LocalDateTime() const = 0;

  // --- Files. ---
  enum class AppendResult { kAppended, kNoFile, kFailed };
  // Appends `bytes` to the file `name` when it exists (it is never
  // created), handed to the system before returning and without ever
  // blocking on the file.  On kFailed, `reason` says why in a few words.
  virtual AppendResult AppendToFile(const std::string& name, std::string_view bytes,
                                    std::string& reason) = 0;
};

}  // namespace rcv
