#include "link/civ_exchange.h"

#include <string>

#include "core/events.h"
#include "core/program_state.h"
#include "link/reply_parsing.h"
#include "link/serial_port.h"
#include "screen/field_editing.h"

namespace rcv {
namespace {

constexpr double kEchoTimeout = 1.5;
// Repeats of one frame after which the missing echo is reported, and where.
constexpr int kRepeatsBeforeNotice = 2;
constexpr int kNoticeRow = 17;

// Parses what has come in until `flag` is set or the clock reaches the
// deadline.  The flag is looked at at least once; between looks the program
// sleeps until serial bytes or the deadline wake it (keys typed meanwhile
// wait for whoever reads the keyboard next).
bool WaitForFlag(ProgramState& s, const bool& flag, double timeout) {
  const double deadline = s.io.Now() + timeout;
  for (;;) {
    ProcessReceived(s);
    if (flag) return true;
    if (!(s.io.Now() < deadline)) return false;
    WaitForReceiver(s, deadline);
  }
}

// Row 17 says that no echo comes back (or is blank again), the cursor left
// where it was.
void ShowEchoNotice(ProgramState& s, bool missing) {
  std::string text;
  if (missing) {
    text = "COM" + s.ComPort + " at " + s.BaudRate +
           " baud: no echo comes back from the line.  Ctrl-C leaves.";
  }
  text = CenterText(text.substr(0, 78), 78);
  const int row = s.io.CursorRow();
  const int column = s.io.CursorColumn();
  s.io.MoveCursor(kNoticeRow, 2);
  s.io.Write(text);
  s.io.MoveCursor(row, column);
}

}  // namespace

std::string CommandBody(int command, std::string_view data) {
  std::string body{static_cast<char>(kReceiverAddress), static_cast<char>(kControllerAddress),
                   static_cast<char>(command)};
  body += data;
  return body;
}

void SendCommand(ProgramState& s, int command, std::string_view data) {
  const std::string body = CommandBody(command, data);
  std::string frame = std::string(kCivPreamble, 2) + body;
  frame += static_cast<char>(kCivEnd);
  int repeats = -1;
  do {
    // The echo missing for more than one repeat: the user should know why
    // nothing happens.
    if (++repeats == kRepeatsBeforeNotice) ShowEchoNotice(s, true);
    // Only what comes back after this write counts, for the echo and for
    // the answer alike.
    s.AckSeen = false;
    s.AnswerSeen = false;
    s.LastSentBody = body;
    WritePort(s, frame);
  } while (!WaitAck(s, kEchoTimeout));
  if (repeats >= kRepeatsBeforeNotice) ShowEchoNotice(s, false);
}

bool WaitAck(ProgramState& s, double timeout) { return WaitForFlag(s, s.AckSeen, timeout); }

bool WaitAnswer(ProgramState& s, double timeout) { return WaitForFlag(s, s.AnswerSeen, timeout); }

}  // namespace rcv
