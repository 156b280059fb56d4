/*
 * Runs end-to-end journeys: rcvdesk and the r7000sim simulator each run on a pseudo-terminal in a
 * fresh temporary directory. rcvdesk's output is fed into a VtScreen, and the simulator's output
 * into receiver_log_. Nothing advances by itself: only Pump reads the two terminals, and every
 * wait, Pause and WaitForExit loops over it, so the screen and the log move only while one of
 * those runs. StartReceiver returns true only once COM1 exists in the directory. The destructor
 * turns sanitizer reports and a failed simulator exit into a test failure before removing the
 * directory.
 */
#include "desk.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

// Builds the frame rows by byte concatenation: each "═" is three UTF-8 bytes, so Repeat("═", 78)
// is 234 bytes.
std::string Repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Keeps the last `length` bytes behind "...": a 1000-byte transcript with length 600 gives "..."
// plus bytes 400 to 999.
std::string Tail(const std::string& text, std::size_t length) {
  return text.size() <= length ? text : "..." + text.substr(text.size() - length);
}

// Sanitizer reports in plain text, readable in a failure message.
std::string SanitizerOptions() {
  // An unset or empty ASAN_OPTIONS gives "ASAN_OPTIONS=color=never". A given value is kept and
  // color=never is appended after a ":".
  const char* given = getenv("ASAN_OPTIONS");
  return std::string("ASAN_OPTIONS=") +
         (given != nullptr && *given != '\0' ? given + std::string(":") : "") + "color=never";
}

// The program sees a terminal like an xterm in a UTF-8 locale; LINES and
// COLUMNS would override the window size it asks the terminal for.
std::vector<std::string> DeskEnvironment() {
  return {
      "TERM=xterm-256color", "LANG=C.UTF-8", "LC_ALL=C.UTF-8", "LINES", "COLUMNS", "TMUX", "STY",
      SanitizerOptions()};
}

}  // namespace

// Paths fixed at build time are used unless RCVDESK_PROGRAMS_DIR is set and non-empty. In that
// case both programs are taken from that one directory.
Programs ProgramsUnderTest() {
  const char* dir = getenv("RCVDESK_PROGRAMS_DIR");
  if (dir == nullptr || *dir == '\0') return {{RCVDESK_BINARY}, {R7000SIM_BINARY}};
  return {{std::string(dir) + "/rcvdesk"}, {std::string(dir) + "/r7000sim"}};
}

// AddressSanitizer and LeakSanitizer open their reports with "ERROR:",
// UndefinedBehaviorSanitizer each finding with "runtime error:".
std::size_t SanitizerReportAt(std::string_view output) {
  // Starting at npos lets min pick the earliest of the four marks, whichever appears.
  std::size_t first = std::string_view::npos;
  for (std::string_view mark : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer",
                                "runtime error:", "SUMMARY: UndefinedBehaviorSanitizer"}) {
    first = std::min(first, output.find(mark));
  }
  if (first == std::string_view::npos) return first;
  // Steps back to the start of the mark's line, so any prefix the sanitizer writes before the mark
  // is kept. A mark on the first line gives 0.
  const std::size_t line = output.rfind('\n', first);
  return line == std::string_view::npos ? 0 : line + 1;
}

// Compares whole 80-cell rows, so this matches only an 80-column terminal. The frame rows (1, 3,
// 18, 25) are checked exactly, while the help rows are only searched for a label.
bool MainScreenShown(const VtScreen& s) {
  static const std::string kTop = "╔" + Repeat("═", 78) + "╗";
  static const std::string kDivider = "╠" + Repeat("═", 78) + "╣";
  static const std::string kBottom = "╚" + Repeat("═", 78) + "╝";
  return s.Cells(1, 1, 80) == kTop && s.Cells(3, 1, 80) == kDivider &&
         s.Cells(18, 1, 80) == kDivider && s.Cells(25, 1, 80) == kBottom &&
         s.Cells(4, 9, 12) == " FREQUENCY  " &&
         s.Row(19).find("FREQUENCY      INCREMENT      MODES") != std::string::npos &&
         s.Row(20).find("<↑>FreqUp") != std::string::npos &&
         s.Row(24).find("<C>lear") != std::string::npos;
}

// mkdtemp rewrites the XXXXXX in the buffer, so pattern afterwards holds the real name. An unset
// or empty TMPDIR falls back to /tmp.
Desk::Desk(Programs programs) : programs_(std::move(programs)) {
  const char* tmp = getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/rcvdesk-e2e-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  directory_ = pattern;
}

Desk::~Desk() {
  // Both programs are stopped first, so their last output, where sanitizer reports written at exit
  // land, is in transcript_ and receiver_log_ before the scan.
  StopDesk();
  StopReceiver();
  std::string problems;
  if (const std::size_t at = SanitizerReportAt(transcript_); at != std::string::npos) {
    // At most 4000 bytes from the start of the report are quoted.
    problems += "rcvdesk's sanitizer reported:\n" + Printable(transcript_.substr(at, 4000)) + "\n";
  }
  if (const std::size_t at = SanitizerReportAt(receiver_log_); at != std::string::npos) {
    problems +=
        "r7000sim's sanitizer reported:\n" + Printable(receiver_log_.substr(at, 4000)) + "\n";
  }
  problems += receiver_endings_;
  // Diagnostics still reads desk_ and screen_, so the children are released only after it.
  if (!problems.empty()) ADD_FAILURE() << problems << Diagnostics();
  desk_.reset();
  receiver_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

std::string Desk::PathOf(std::string_view name) const {
  return directory_ + "/" + std::string(name);
}

void Desk::WriteFile(std::string_view name, std::string_view content) const {
  std::ofstream out(PathOf(name), std::ios::binary);
  out << content;
}

std::string Desk::ReadFile(std::string_view name) const {
  std::ifstream in(PathOf(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Desk::FileExists(std::string_view name) const {
  struct stat info {};
  // lstat, so a symbolic link counts as present even when its target is missing.
  return lstat(PathOf(name).c_str(), &info) == 0;
}

void Desk::StopDesk() {
  if (!desk_) return;
  std::string last;
  // desk_ is kept after stopping, so Diagnostics can still report its exit code. Only its output
  // goes on into transcript_.
  desk_->Stop(&last);
  transcript_ += last;
}

void Desk::StopReceiver() {
  if (!receiver_) return;
  receiver_->Stop(&receiver_log_);
  // A non-zero exit is not failed here; it is saved in receiver_endings_ and reported when the
  // Desk is destroyed.
  if (receiver_->ExitCode() != 0) {
    receiver_endings_ += "r7000sim ended with code " + std::to_string(receiver_->ExitCode()) + "\n";
  }
  receiver_.reset();
}

bool Desk::StartReceiver(const std::vector<std::string>& options) {
  StopReceiver();
  // The log shows every frame the receiver hears.
  std::vector<std::string> argv = programs_.receiver;
  argv.insert(argv.end(), {"--log", "-"});
  argv.insert(argv.end(), options.begin(), options.end());
  PtyOptions console;
  console.quiet_lines = true;
  console.environment = {SanitizerOptions()};
  receiver_ = std::make_unique<PtyChild>(argv, directory_, console);
  const auto deadline = Clock::now() + kPatience;
  // Polls every 20 ms for the simulator's COM1, giving up at kPatience or as soon as the simulator
  // ends.
  while (!FileExists("COM1")) {
    if (Clock::now() > deadline || receiver_->Ended()) {
      ADD_FAILURE() << "r7000sim did not make COM1 in " << directory_ << "\n" << Diagnostics();
      return false;
    }
    Pump(20);
  }
  return true;
}

void Desk::TellReceiver(std::string_view line) {
  if (receiver_) receiver_->Write(std::string(line) + "\n");
}

bool Desk::WaitForReceiver(std::string_view text, std::size_t from, Duration patience) {
  const auto deadline = Clock::now() + patience;
  for (;;) {
    // `from` is the log size taken before an action, so only text logged after it counts; the CI-V
    // test takes it just before pressing Up.
    if (receiver_log_.size() > from && receiver_log_.find(text, from) != std::string::npos)
      return true;
    if (Clock::now() > deadline) break;
    Pump(50);
  }
  ADD_FAILURE() << "r7000sim never said \"" << text << "\"\n" << Diagnostics();
  return false;
}

bool Desk::WaitForReceiverState(std::string_view text, Duration patience) {
  const auto deadline = Clock::now() + patience;
  std::string answer;
  // Each round asks for "status" and reads the first "frequency " line logged after the request,
  // once its newline has arrived. `answer` keeps the last reply for the failure message.
  while (Clock::now() <= deadline) {
    const std::size_t mark = receiver_log_.size();
    TellReceiver("status");
    for (;;) {
      const std::size_t at = receiver_log_.find("frequency ", mark);
      const std::size_t end = at == std::string::npos ? at : receiver_log_.find('\n', at);
      if (end != std::string::npos) {
        answer = receiver_log_.substr(at, end - at);
        break;
      }
      if (Clock::now() > deadline) break;
      Pump(50);
    }
    if (answer.find(text) != std::string::npos) return true;
    Pump(20);
  }
  ADD_FAILURE() << "r7000sim never had \"" << text << "\"; last said: " << answer << "\n"
                << Diagnostics();
  return false;
}

void Desk::Start(int rows, int columns, const std::vector<std::string>& environment,
                 const std::vector<std::string>& arguments) {
  PtyOptions terminal;
  terminal.rows = rows;
  terminal.columns = columns;
  terminal.environment = DeskEnvironment();
  // Caller variables come after the defaults. A preloaded library makes every ASAN_OPTIONS entry
  // gain verify_asan_link_order=0.
  for (const std::string& variable : environment) {
    // A preloaded library comes before the sanitizer runtime.
    if (variable.rfind("LD_PRELOAD=", 0) == 0) {
      for (std::string& v : terminal.environment) {
        if (v.rfind("ASAN_OPTIONS=", 0) == 0) v += ":verify_asan_link_order=0";
      }
    }
    terminal.environment.push_back(variable);
  }
  StopDesk();  // a program started before: its last words count too
  // Each start gets a new, blank VtScreen of the requested size.
  screen_ = std::make_unique<VtScreen>(rows, columns);
  std::vector<std::string> argv = programs_.desk;
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  desk_ = std::make_unique<PtyChild>(argv, directory_, terminal);
}

void Desk::Press(Key key) { SendBytes(screen_->Encode(key)); }

bool Desk::WaitForKeysRead(Duration patience) {
  return WaitFor([&] { return !desk_->InputPending(); }, "rcvdesk reading its keys", patience);
}

bool Desk::WaitFor(const std::function<bool()>& condition, std::string_view what,
                   Duration patience) {
  const auto deadline = Clock::now() + patience;
  for (;;) {
    // A zero-timeout pump first picks up output already waiting, so a condition already met
    // returns without sleeping.
    Pump(0);
    if (condition()) return true;
    if (Clock::now() > deadline) break;
    Pump(10);
  }
  ADD_FAILURE() << "never saw " << what << "\n" << Diagnostics();
  return false;
}

void Desk::Type(std::string_view text) {
  // Each byte goes through Encode as a key of its own, so multi-byte UTF-8 text must be sent with
  // SendBytes instead.
  for (unsigned char c : text) SendBytes(screen_->Encode(static_cast<char32_t>(c)));
}

void Desk::SendBytes(std::string_view bytes) {
  if (desk_) desk_->Write(bytes);
}

void Desk::Resize(int rows, int columns) {
  screen_->Resize(rows, columns);
  desk_->Resize(rows, columns);
}

void Desk::Signal(int signal_number) { desk_->Signal(signal_number); }

void Desk::Pump(int timeout_ms) {
  pollfd fds[2];
  nfds_t count = 0;
  if (desk_) fds[count++] = pollfd{desk_->fd(), POLLIN, 0};
  if (receiver_) fds[count++] = pollfd{receiver_->fd(), POLLIN, 0};
  // Waits up to the timeout for either terminal, then drains both whether or not poll reported
  // them.
  poll(fds, count, timeout_ms);
  if (desk_) {
    std::string bytes;
    if (desk_->Drain(bytes) > 0) {
      transcript_ += bytes;
      screen_->Feed(bytes);
      const std::string answers = screen_->TakeAnswers();
      // Replies the screen produced to what rcvdesk wrote go straight back to rcvdesk's input.
      if (!answers.empty()) desk_->Write(answers);
    }
  }
  if (receiver_) receiver_->Drain(receiver_log_);
}

void Desk::Pause(Duration d) {
  const auto deadline = Clock::now() + d;
  for (auto now = Clock::now(); now < deadline; now = Clock::now()) {
    // Rounding the remainder up keeps a fraction of a unit from becoming a zero timeout and
    // spinning.
    Pump(static_cast<int>(std::chrono::ceil<Duration>(deadline - now).count()));
  }
}

bool Desk::WaitForScreen(const std::function<bool(const VtScreen&)>& condition,
                         std::string_view what, Duration patience) {
  const auto deadline = Clock::now() + patience;
  for (;;) {
    Pump(0);
    if (condition(*screen_)) return true;
    if (Clock::now() > deadline) break;
    // Once rcvdesk has ended, one last pump takes its final output before the condition is judged
    // for good.
    if (desk_->Ended()) {
      Pump(0);  // the last words
      if (condition(*screen_)) return true;
      ADD_FAILURE() << "rcvdesk ended (code " << desk_->ExitCode() << ") before the screen showed "
                    << what << "\n"
                    << Diagnostics();
      return false;
    }
    Pump(50);
  }
  ADD_FAILURE() << "the screen never showed " << what << "\n" << Diagnostics();
  return false;
}

bool Desk::WaitForText(std::string_view text, Duration patience) {
  return WaitForScreen([&](const VtScreen& s) { return s.Contains(text); },
                       "\"" + std::string(text) + "\"", patience);
}

bool Desk::WaitForValue(const Spot& spot, std::string_view text, Duration patience) {
  return WaitForScreen(
      [&](const VtScreen& s) { return s.Cells(spot.row, spot.column, spot.width) == text; },
      "\"" + std::string(text) + "\" at row " + std::to_string(spot.row) + ", column " +
          std::to_string(spot.column),
      patience);
}

bool Desk::WaitForMainScreen(Duration patience) {
  return WaitForScreen(MainScreenShown, "the main screen", patience);
}

bool Desk::WaitForExit(Duration patience) {
  const auto deadline = Clock::now() + patience;
  while (!desk_->Ended()) {
    if (Clock::now() > deadline) {
      ADD_FAILURE() << "rcvdesk did not end\n" << Diagnostics();
      return false;
    }
    Pump(20);
  }
  // Collects whatever rcvdesk wrote just before it ended.
  Pump(0);
  return true;
}

std::string Desk::Diagnostics() {
  std::ostringstream out;
  if (screen_) out << "--- screen ---\n" << screen_->Dump() << "\n";
  if (desk_ && desk_->Ended()) out << "rcvdesk has ended with code " << desk_->ExitCode() << "\n";
  // Only the last 600 bytes of rcvdesk's output and 1500 of the simulator's log are shown, through
  // Printable.
  if (desk_)
    out << "--- rcvdesk wrote, last part ---\n" << Printable(Tail(transcript_, 600)) << "\n";
  if (receiver_ && receiver_->Ended()) {
    out << "r7000sim has ended with code " << receiver_->ExitCode() << "\n";
  }
  if (receiver_)
    out << "--- r7000sim said, last part ---\n" << Printable(Tail(receiver_log_, 1500)) << "\n";
  return out.str();
}

}  // namespace e2e
