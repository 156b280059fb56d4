#include "link/civ_exchange.h"

#include <algorithm>
#include <string>

#include "core/events.h"
#include "core/program_state.h"
#include "link/receiver_silence.h"
#include "link/reply_parsing.h"
#include "link/serial_port.h"
#include "screen/row_notice.h"

namespace rcv {
namespace {

constexpr double kEchoTimeout = 1.5;
// Repeats of one frame, each as soon as the line is quiet after a
// collision, before the rest come at the echo time-out as on a silent line.
constexpr int kQuickRepeats = 3;
// The longest a frame waits for the receiver to finish acknowledging the
// frequency or mode frame before it: the usual answer time-out.
constexpr double kTransceiveAnswerTimeout = 1.0;
// Echo time-outs of one frame after which the missing echo is reported, and
// where.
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

// Silence after which the line is free again: three byte times, and a
// little more for the line's own latency.
double QuietGap(const ProgramState& s) { return 3 * ByteTime(s) + 0.005; }

// How the wait for an echo ended.
enum class EchoWait { kSeen, kCollision, kTimedOut };

// Waits for the echo of the frame just written, up to the echo time-out.
// With `quick`, bytes that took the echo's place (a collision) end it as
// soon as the line has been quiet after them.
EchoWait WaitEcho(ProgramState& s, bool quick) {
  const double deadline = s.io.Now() + kEchoTimeout;
  for (;;) {
    ProcessReceived(s);
    if (s.AckSeen) return EchoWait::kSeen;
    const bool collided = quick && s.CollisionSeen;
    const double quiet_at = collided ? s.LastReceiveTime + QuietGap(s) : deadline;
    if (!(s.io.Now() < deadline)) return EchoWait::kTimedOut;
    if (!(s.io.Now() < quiet_at)) return EchoWait::kCollision;
    WaitForReceiver(s, std::min(quiet_at, deadline));
  }
}

// A frame set in the middle of bytes from the receiver collides with them
// on the line and must be repeated; keeping the line's turn avoids that at
// no cost in the order of frames or in any time-out.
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
  // the receiver's acknowledgement: the next one waits for it.  Not when
  // what collided was longer than an acknowledgement can make it (a report
  // from the dial, say).
  void BeforeWrite() {
    if (attempts_++ > 0 && follows_transceive_ && !LongCollision()) {
      s_.ReceiverAnswersTransceive = true;
    }
    WaitForQuietLine();
  }

 private:
  // An acknowledgement (FE FE E0 08 FB FD) over the echo of a read leaves
  // as many bytes as the echo, a byte or two more when the two started
  // apart; a frequency report from the dial leaves at least its 11.
  static constexpr std::size_t kAcknowledgementSlack = 2;
  bool LongCollision() const {
    const std::size_t echo = s_.LastSentBody.size() + 3;
    return s_.CollisionSeen && s_.BytesSinceWrite > echo + kAcknowledgementSlack;
  }

  // The frame written last was a 00 or 01 and its echo has come back.
  static bool FollowsTransceive(const ProgramState& s) {
    if (!s.AckSeen || s.LastSentBody.size() < 3) return false;
    const auto command = static_cast<unsigned char>(s.LastSentBody[2]);
    return command == 0x00 || command == 0x01;
  }

  // Until no frame is half received, or the line has been silent for a
  // few byte times (the rest of it is not coming).
  void WaitForQuietLine() {
    const double gap = QuietGap(s_);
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
  ShowCentredNotice(s, text);
}

}  // namespace

std::string CommandBody(unsigned char receiver, int command, std::string_view data) {
  std::string body{static_cast<char>(receiver), static_cast<char>(kControllerAddress),
                   static_cast<char>(command)};
  body += data;
  return body;
}

void SendCommand(ProgramState& s, int command, std::string_view data) {
  const std::string body = CommandBody(s.ReceiverAddress, command, data);
  std::string frame = std::string(kCivPreamble, 2) + body;
  frame += static_cast<char>(kCivEnd);
  LineTurn turn(s);
  int timed_out = 0;
  int quick_left = kQuickRepeats;
  for (;;) {
    turn.BeforeWrite();
    // The echo missing for more than one time-out: the user should know
    // why nothing happens.
    if (timed_out == kRepeatsBeforeNotice) ShowEchoNotice(s, true);
    // Only what comes back after this write counts, for the echo and for
    // the answer alike.
    s.AckSeen = false;
    s.AnswerSeen = false;
    s.LastSentBody = body;
    s.CollisionSeen = false;
    s.EchoMatched = 0;
    s.BytesSinceWrite = 0;
    s.EchoPlaceEnd = s.io.Now() + static_cast<double>(frame.size()) * ByteTime(s) + QuietGap(s);
    WritePort(s, frame);
    const EchoWait echo = WaitEcho(s, quick_left > 0);
    if (echo == EchoWait::kSeen) break;
    if (echo == EchoWait::kCollision) {
      --quick_left;
    } else {
      ++timed_out;
    }
  }
  if (timed_out >= kRepeatsBeforeNotice) {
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
