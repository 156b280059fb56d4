// A program started on its own pseudo-terminal, as under a terminal
// emulator: it is a session leader with the terminal as its controlling
// terminal, so that Ctrl-C, SIGWINCH and SIGHUP reach it as they would in
// real life.  The test side keeps a descriptor of the terminal open too, so
// that the terminal's modes can still be read after the program has ended.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

struct PtyOptions {
  int rows = 25;
  int columns = 80;
  // Line discipline for a program read line by line (no echo, canonical);
  // otherwise the usual modes of a fresh terminal.
  bool quiet_lines = false;
  // Variables set (NAME=value) or removed (NAME) on top of the test's own
  // environment.
  std::vector<std::string> environment;
};

class PtyChild {
 public:
  PtyChild(const std::vector<std::string>& argv, const std::string& directory,
           const PtyOptions& options);
  ~PtyChild();
  PtyChild(const PtyChild&) = delete;
  PtyChild& operator=(const PtyChild&) = delete;

  pid_t pid() const { return pid_; }
  // The terminal's master side, for poll().
  int fd() const { return master_; }

  // Appends what the program has written and returns the number of bytes;
  // never blocks.
  std::size_t Drain(std::string& out);
  void Write(std::string_view bytes);
  // Whether bytes written to the program wait still unread on its terminal.
  bool InputPending() const;
  // New window size; the kernel sends SIGWINCH to the program.
  void Resize(int rows, int columns);
  void Signal(int signal_number);

  // Reaps the program if it has ended.
  bool Ended();
  // Exit code, or 128 + signal number for a program killed by a signal.
  int ExitCode() const { return exit_code_; }
  // The terminal's modes now, and as they were before the program started.
  termios Modes() const;
  termios InitialModes() const { return initial_modes_; }

  // SIGTERM, some patience, then SIGKILL for the program's process group.
  // Output written meanwhile is drained into `out` when given.
  void Stop(std::string* out = nullptr);

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  int slave_ = -1;
  bool ended_ = false;
  int exit_code_ = -1;
  termios initial_modes_{};
};

// Characters that a line-reading child or terminal sends through; used by
// callers that print what they could not match.
std::string Printable(std::string_view bytes);

}  // namespace e2e
