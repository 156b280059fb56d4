// One test's world: a scratch directory, the receiver simulator r7000sim
// serving COM1 (and the printer port) there, and rcvdesk running on a
// pseudo-terminal whose output feeds a terminal emulator.
//
// Waiting is driven by events: every wait polls the program's terminal and
// the simulator's output and checks its condition after each arrival, up to
// a generous limit (the binaries may run under sanitizers on a busy
// machine).  A wait that runs out records a test failure with the screen and
// the simulator's log, and returns false.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pty_child.h"
#include "vt_screen.h"

namespace e2e {

using namespace std::chrono_literals;
using Duration = std::chrono::milliseconds;

// Long enough for a sanitizer build on a loaded two-core machine; a passing
// test never waits this long.
inline constexpr Duration kPatience = 15s;

// Where the values of the main screen are, rows and columns from 1.
struct Spot {
  int row;
  int column;
  int width;
};
inline constexpr Spot kFrequencySpot{6, 9, 11};
inline constexpr Spot kModeSpot{6, 25, 3};
inline constexpr Spot kIncrementSpot{6, 33, 6};
inline constexpr Spot kSquelchSpot{6, 45, 6};
inline constexpr Spot kChannelSpot{10, 9, 2};
inline constexpr Spot kLowerLimitSpot{6, 66, 11};
inline constexpr Spot kUpperLimitSpot{10, 66, 11};
inline constexpr Spot kDescriptionSpot{14, 9, 66};

// The twelve lines a first start writes.
inline constexpr char kDefaultSettings[] =
    "1\r\n1200\r\n1\r\nRCVDESK.DB\r\nEDLIN\r\n0145.010000\r\n0148.000000\r\n0144.000000\r\n"
    "0001.0\r\n01\r\n\r\n 1 \r\n";

// The programs a desk runs, each as the command before its arguments:
// rcvdesk and r7000sim of this build, or those in the directory that
// RCVDESK_PROGRAMS_DIR names (the release build's).
struct Programs {
  std::vector<std::string> desk;
  std::vector<std::string> receiver;
};
Programs ProgramsUnderTest();

// Where a sanitizer report begins in `output`; npos when there is none.
std::size_t SanitizerReportAt(std::string_view output);

class Desk {
 public:
  explicit Desk(Programs programs = ProgramsUnderTest());
  // Stops both programs.  A sanitizer report from either, or a simulator
  // that does not end with status 0, fails the test.
  ~Desk();
  Desk(const Desk&) = delete;
  Desk& operator=(const Desk&) = delete;

  // --- The scratch directory. ---
  const std::string& Directory() const { return directory_; }
  std::string PathOf(std::string_view name) const;
  void WriteFile(std::string_view name, std::string_view content) const;
  std::string ReadFile(std::string_view name) const;
  bool FileExists(std::string_view name) const;

  // --- The receiver. ---
  // Starts r7000sim with `options` and waits until it serves COM1.
  bool StartReceiver(const std::vector<std::string>& options = {});
  // A command line for the simulator's console ("dial 145.5", ...).
  void TellReceiver(std::string_view line);
  // Everything the simulator has printed so far.
  const std::string& ReceiverLog() const { return receiver_log_; }
  // Waits until the simulator prints `text` at or after `from` (an offset
  // into the log, taken with ReceiverLog().size() before the action).
  bool WaitForReceiver(std::string_view text, std::size_t from = 0, Duration patience = kPatience);
  // Asks the simulator for its state ("frequency 145.010000 mode fm channel
  // 01 squelch closed ...") until the answer contains `text`: what the
  // program sends may still be on its way when the screen already shows it.
  bool WaitForReceiverState(std::string_view text, Duration patience = kPatience);

  // --- The program. ---
  // `environment`: more variables for the program (NAME=value);
  // `arguments`: its command line after its name.
  void Start(int rows = 25, int columns = 80, const std::vector<std::string>& environment = {},
             const std::vector<std::string>& arguments = {});
  VtScreen& Screen() { return *screen_; }
  // Everything the program wrote to its terminal.
  const std::string& Transcript() const { return transcript_; }
  void Press(Key key);
  // Until the program has read every byte sent to it so far, so that what
  // is sent next comes in a read of its own.
  bool WaitForKeysRead(Duration patience = kPatience);
  // Until `condition` holds, taking in what the programs write meanwhile;
  // for what no output announces (a file written, ...).
  bool WaitFor(const std::function<bool()>& condition, std::string_view what,
               Duration patience = kPatience);
  void Type(std::string_view text);
  // Raw bytes on the keyboard line (Ctrl-C, ...).
  void SendBytes(std::string_view bytes);
  // Lets `ms` milliseconds pass, taking in what the programs write, so that
  // keys sent afterwards arrive apart from those sent before.
  void Pause(Duration d);
  void Resize(int rows, int columns);
  void Signal(int signal_number);
  termios TerminalModes() const { return desk_->Modes(); }
  termios InitialTerminalModes() const { return desk_->InitialModes(); }

  bool WaitForScreen(const std::function<bool(const VtScreen&)>& condition, std::string_view what,
                     Duration patience = kPatience);
  bool WaitForText(std::string_view text, Duration patience = kPatience);
  // Waits until a value of the main screen reads `text`.
  bool WaitForValue(const Spot& spot, std::string_view text, Duration patience = kPatience);
  std::string Value(const Spot& spot) { return screen_->Cells(spot.row, spot.column, spot.width); }
  bool WaitForMainScreen(Duration patience = kPatience);

  bool WaitForExit(Duration patience = kPatience);
  int ExitCode() const { return desk_->ExitCode(); }

 private:
  // Takes in whatever arrives from either program, up to `timeout_ms`.
  void Pump(int timeout_ms);
  std::string Diagnostics();
  // Stops rcvdesk, or r7000sim, and keeps its last words.
  void StopDesk();
  void StopReceiver();

  Programs programs_;
  std::string directory_;
  std::unique_ptr<PtyChild> receiver_;
  std::string receiver_log_;
  std::string receiver_endings_;  // the simulators that ended badly
  std::unique_ptr<PtyChild> desk_;
  std::unique_ptr<VtScreen> screen_;
  std::string transcript_;
};

// The main screen's frame, banner divider and help panel are all there.
bool MainScreenShown(const VtScreen& screen);

}  // namespace e2e
