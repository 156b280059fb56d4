// The commands r7000sim takes on standard input, one a line, and the mute
// and hangup they start.
#pragma once

#include <optional>
#include <string>

#include "event_log.h"
#include "pty_line.h"
#include "receiver.h"

namespace r7000sim {

class Console {
 public:
  Console(r7000::Receiver& rx, PtyLine& line, const Clock& clock, EventLog& log)
      : rx_(rx), line_(line), clock_(clock), log_(log) {}

  // Reads standard input and runs each whole line; false at end of input
  // (or when it cannot be read).
  bool Read();
  void Command(const std::string& line);
  // Ends a mute or a hangup whose time has come.
  void Tick(double now);
  // When `Tick` next has something to do, or r7000::Receiver::kNever.
  double NextDue() const;
  bool quit() const { return quit_; }

 private:
  void Reply(const std::string& text);
  void Status();
  // Hands the client what the receiver has due.
  void Deliver();

  r7000::Receiver& rx_;
  PtyLine& line_;
  const Clock& clock_;
  EventLog& log_;
  std::string text_;  // read, not yet a whole line
  bool quit_ = false;
  std::optional<double> mute_until_;
  bool mute_saved_ = false;
  std::optional<double> away_until_;
};

}  // namespace r7000sim
