#include "link/reply_parsing.h"

#include "core/program_state.h"
#include "core/squelch.h"
#include "library/frequency_text.h"
#include "link/receiver_silence.h"
#include "screen/refresh.h"

namespace rcv {
namespace {

constexpr std::string_view kPreamble{kCivPreamble, 2};
constexpr char kEnd = static_cast<char>(kCivEnd);
constexpr char kPreambleByte = '\xFE';
constexpr char kNoFrequencyByte = '\xFF';
constexpr std::size_t kFrequencyBytes = 5;

// Marks reply parsing as running for as long as it runs, however it ends,
// so that the receive handler keeps out meanwhile.
class ParsingGuard {
 public:
  explicit ParsingGuard(ProgramState& s) : s_(s), was_(s.InProcessReceived) {
    s_.InProcessReceived = true;
  }
  ~ParsingGuard() { s_.InProcessReceived = was_; }
  ParsingGuard(const ParsingGuard&) = delete;
  ParsingGuard& operator=(const ParsingGuard&) = delete;

 private:
  ProgramState& s_;
  bool was_;
};

// Where the last preamble starts, counting occurrences as pairs that do not
// overlap, from the left; npos when there is none.
std::size_t LastPreamble(std::string_view bytes) {
  std::size_t last = std::string_view::npos;
  for (std::size_t at = bytes.find(kPreamble); at != std::string_view::npos;
       at = bytes.find(kPreamble, at + 2)) {
    last = at;
  }
  return last;
}

// Cuts a FrameBuffer that has grown past its limit without an end byte down
// to what can still begin a frame.  Cutting exactly where a preamble starts
// keeps the pairing of later FE bytes as it would have been.  A frame that
// has already outgrown the limit is dropped whole; only a trailing FE that
// may pair with the next byte is kept.
void BoundFrameBuffer(std::string& buffer) {
  if (buffer.size() <= kFrameBufferLimit) return;
  const std::size_t last = LastPreamble(buffer);
  if (last != std::string::npos && buffer.size() - last <= kFrameBufferLimit) {
    buffer.erase(0, last);
    return;
  }
  const std::size_t pairing_from = last == std::string::npos ? 0 : last + 2;
  const bool open_fe = buffer.size() > pairing_from && buffer.back() == kPreambleByte;
  buffer = open_fe ? std::string(1, kPreambleByte) : std::string();
}

// Byte `k` of the echo of the frame written last: FE FE body FD.
char EchoByte(const ProgramState& s, std::size_t k) {
  if (k < kPreamble.size()) return kPreamble[k];
  if (k - kPreamble.size() < s.LastSentBody.size()) return s.LastSentBody[k - kPreamble.size()];
  return kEnd;
}

// Holds bytes that come back in the echo's place against the echo: the
// first one that differs (garbled by a collision, a jam byte, a frame of
// the receiver over ours) sets CollisionSeen.  Bytes after the whole echo,
// or that begin after its place has passed, are not looked at.
void WatchEchoPlace(ProgramState& s, std::string_view bytes) {
  const std::size_t echo_size = s.LastSentBody.size() + kPreamble.size() + 1;
  if (s.CollisionSeen || bytes.empty()) return;
  if (s.EchoMatched == 0 && !(s.io.Now() <= s.EchoPlaceEnd)) return;
  for (char byte : bytes) {
    if (s.EchoMatched == echo_size) return;
    if (byte != EchoByte(s, s.EchoMatched)) {
      s.CollisionSeen = true;
      return;
    }
    ++s.EchoMatched;
  }
}

}  // namespace

void ProcessReceived(ProgramState& s) {
  ParsingGuard guard(s);
  s.BytesSinceWrite += s.RxBuffer.size();
  WatchEchoPlace(s, s.RxBuffer);
  s.FrameBuffer += s.RxBuffer;
  s.RxBuffer.clear();
  for (std::size_t end = s.FrameBuffer.find(kEnd); end != std::string::npos;
       end = s.FrameBuffer.find(kEnd)) {
    const std::string raw = s.FrameBuffer.substr(0, end);
    // Taken out before it is acted on, so a failure in between cannot
    // leave it to be handled twice.
    s.FrameBuffer.erase(0, end + 1);
    const std::size_t start = LastPreamble(raw);
    if (start == std::string::npos) continue;
    const std::string_view frame = std::string_view(raw).substr(start + 2);
    if (frame.size() >= 3) HandleFrame(s, frame);
  }
  BoundFrameBuffer(s.FrameBuffer);
}

void HandleFrame(ProgramState& s, std::string_view frame) {
  if (frame.size() < 3) return;
  if (frame[1] == static_cast<char>(s.ReceiverAddress)) {
    s.AnswerSeen = true;
    NoteAnswer(s);
    const std::string_view data = frame.substr(3);
    switch (static_cast<unsigned char>(frame[2])) {
      case 0x00:
      case 0x03:
        // A short report cannot be decoded; it is a sign of life only.
        if (data.empty() || (data.size() < kFrequencyBytes && data[0] != kNoFrequencyByte)) return;
        s.Frequency = DecodeFrequency(frame, 4);
        ++s.FrequencyReports;
        s.SquelchOpen = SquelchTest(s);
        RefreshFrequency(s);
        // The dial turned at the set: the new frequency is named a second
        // later, as after a key.
        if (frame[2] == '\x00') s.LastActivityTime = s.io.Now();
        return;
      case 0x01:
      case 0x04:
        s.Mode = ReportedModeCode(data);
        ++s.ModeReports;
        RefreshMode(s);
        return;
      case 0xFA: s.RefusalSeen = true; return;
      default: return;
    }
  }
  if (frame == s.LastSentBody) s.AckSeen = true;
}

std::string DecodeFrequency(std::string_view frame, int p) {
  const auto first = static_cast<std::size_t>(p - 1);
  if (p < 1 || first >= frame.size() || frame[first] == kNoFrequencyByte) return kNoFrequency;
  if (frame.size() - first < kFrequencyBytes) return kNoFrequency;
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string digits;
  for (std::size_t i = kFrequencyBytes; i-- > 0;) {
    const auto byte = static_cast<unsigned char>(frame[first + i]);
    digits += kHex[byte >> 4];
    digits += kHex[byte & 0x0F];
  }
  return digits.substr(0, 4) + "." + digits.substr(4);
}

}  // namespace rcv
