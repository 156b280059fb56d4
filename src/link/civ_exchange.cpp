#include "link/civ_exchange.h"

#include <string>

#include "core/events.h"
#include "core/program_state.h"
#include "link/receiver_silence.h"
#include "link/reply_parsing.h"
#include "link/serial_port.h"
#include "screen/field_editing.h"
#include "screen/layout.h"

namespace rcv {
namespace {

constexpr double kEchoTimeout = 1.5;
// The longest a frame waits for the receiver to finish acknowledging the
// frequency or mode frame before it: the usual answer time-out.
constexpr double kTransceiveAnswerTimeout = 1.0;
// Repeats of one frame after which the missing echo is reported, and where.
constexpr int kRepeatsBeforeNotice = 2;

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

// A frame set in the middle of bytes from the receiver collides with them
// on the line and must be repeated 1.5 s later; keeping the line's turn
// avoids that at no cost in the order of frames or in any time-out.
class LineTurn {
 public:
  // Lets the receiver finish acknowledging the 00 or 01 written last, when
  // it has been seen to acknowledge them.
  explicit LineTurn(ProgramState& s) : s_(s), follows_transceive_(FollowsTransceive(s)) {
    if (!follows_transceive_) return;
    if (s_.AnswerSeen) {
      s_.ReceiverAnswersTransceive = true;
    } else if (s_.ReceiverAnswersTransceive &&
               !WaitForFlag(s_, s_.AnswerSeen, kTransceiveAnswerTimeout)) {
      s_.ReceiverAnswersTransceive = false;
    }
  }

  // Before each write: not while a frame from the receiver is arriving.  A
  // frame right after a 00 or 01 that has to be repeated most likely met
  // the receiver's acknowledgement: the next one waits for it.
  void BeforeWrite() {
    if (attempts_++ > 0 && follows_transceive_) s_.ReceiverAnswersTransceive = true;
    WaitForQuietLine();
  }

 private:
  // Silence, beyond three byte times, after which a frame the receiver
  // has broken off is taken as ended (allows for the line's own latency).
  static constexpr double kQuietMargin = 0.005;

  // The frame written last was a 00 or 01 and its echo has come back.
  static bool FollowsTransceive(const ProgramState& s) {
    if (!s.AckSeen || s.LastSentBody.size() < 3) return false;
    const auto command = static_cast<unsigned char>(s.LastSentBody[2]);
    return command == 0x00 || command == 0x01;
  }

  // Until no frame is half received, or the line has been silent for a
  // few byte times (the rest of it is not coming).
  void WaitForQuietLine() {
    const double gap = 3 * ByteTime(s_) + kQuietMargin;
    for (;;) {
      ServiceEvents(s_);
      ProcessReceived(s_);
      const double quiet_at = s_.LastReceiveTime + gap;
      if (s_.FrameBuffer.empty() || !(s_.io.Now() < quiet_at)) return;
      WaitForReceiver(s_, quiet_at);
    }
  }

  ProgramState& s_;
  const bool follows_transceive_;
  int attempts_ = 0;
};
// Row 17 says that no echo comes back (or is blank again), the cursor left
// where it was.
void ShowEchoNotice(ProgramState& s, bool missing) {
  std::string text;
  if (missing) {
    text = "COM" + s.ComPort + " at " + s.BaudRate +
           " baud: no echo comes back from the line.  Ctrl-C leaves.";
  }
  WriteKeepingCursor(s, kQuestionRow, 2, CenterText(text.substr(0, 78), 78));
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
  LineTurn turn(s);
  int repeats = -1;
  do {
    turn.BeforeWrite();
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
  if (repeats >= kRepeatsBeforeNotice) {
    ShowEchoNotice(s, false);
    ForgetSilenceNotice(s);  // the row is blank now
  }
}

bool WaitAck(ProgramState& s, double timeout) { return WaitForFlag(s, s.AckSeen, timeout); }

bool WaitAnswer(ProgramState& s, double timeout) {
  const bool answered = WaitForFlag(s, s.AnswerSeen, timeout);
  if (!answered) NoteUnanswered(s);
  return answered;
}

}  // namespace rcv
