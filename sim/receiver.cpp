/*
 * Simulates the receiver's end of a shared serial bus in time supplied by the caller. Input gives
 * each controller byte an end time and schedules its echo in out_ through Place. Place also finds
 * overlaps with the receiver's own bytes and replaces each overlapping pair by their AND. The
 * bytes heard go to Hear, which collects them up to FD and passes frames addressed to the receiver
 * to Act, Answer and Send. Output drains out_ up to a given time, and NextDue says when it is next
 * worth calling. Place and Input share the collision fields that measure idle line time.
 */
#include "receiver.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <iterator>

namespace r7000 {
namespace {

constexpr char kPreamble = '\xFE';
constexpr char kEnd = '\xFD';
constexpr std::uint64_t kMHz = 1000000;
// Accepted frequencies run from kLowest up to, but not including, kBeyond; kGHz is added to
// sub-gigahertz values while ghz_band is on.
constexpr std::uint64_t kLowest = 25 * kMHz;
constexpr std::uint64_t kBeyond = 2000 * kMHz;  // first frequency out of range
constexpr std::uint64_t kGHz = 1000 * kMHz;

const std::string kAccept{'\xFB'};
const std::string kRefuse{'\xFA'};

std::uint8_t U8(char c) { return static_cast<std::uint8_t>(c); }
// Builds a string from byte values, so replies such as 03 FF need no char casts.
std::string Bytes(std::initializer_list<std::uint8_t> list) {
  std::string out;
  for (std::uint8_t b : list) out += static_cast<char>(b);
  return out;
}

// Two decimal digits in one byte, the first in the high four bits.
bool FromBcd(char c, int& value) {
  // Example: 0x45 gives 45; 0x4A fails and leaves value untouched.
  const int hi = U8(c) >> 4, lo = U8(c) & 0x0F;
  if (hi > 9 || lo > 9) return false;
  value = hi * 10 + lo;
  return true;
}

// Five packed BCD bytes, least significant first.
bool DecodeFrequency(std::string_view data, std::uint64_t& hz) {
  if (data.size() != 5) return false;
  std::uint64_t value = 0;
  // Walks from the last, most significant byte down, multiplying by 100 each time: bytes 00 00 01
  // 45 01 give 1, 145, 14501, 1450100, 145010000 Hz.
  for (std::size_t i = data.size(); i-- > 0;) {
    int pair = 0;
    if (!FromBcd(data[i], pair)) return false;
    value = value * 100 + static_cast<std::uint64_t>(pair);
  }
  hz = value;
  return true;
}

// Emits exactly ten decimal digits, least significant pair first, as DecodeFrequency reads them;
// any digits above ten are dropped.
std::string EncodeFrequency(std::uint64_t hz) {
  std::string out;
  for (int i = 0; i < 5; ++i) {
    const int lo = static_cast<int>(hz % 10);
    hz /= 10;
    const int hi = static_cast<int>(hz % 10);
    hz /= 10;
    out += static_cast<char>(hi << 4 | lo);
  }
  return out;
}

// Layout: FE FE, destination, source, command and data, FD.
std::string Frame(std::uint8_t to, std::uint8_t from, std::string_view command_and_data) {
  std::string frame{kPreamble, kPreamble, static_cast<char>(to), static_cast<char>(from)};
  frame += command_and_data;
  frame += kEnd;
  return frame;
}

// A filter of 0x01 is left out, so the reply is the mode byte alone.
std::string ModeData(std::uint8_t mode, std::uint8_t filter) {
  std::string data{static_cast<char>(mode)};
  if (filter != 0x01) data += static_cast<char>(filter);
  return data;
}

}  // namespace

Receiver::Receiver() = default;

void Receiver::Input(std::string_view bytes, double now) {
  if (faults.no_echo) return;  // unplugged: nobody hears anything
  const double bt = ByteTime();
  // A new frame after a collision records the idle time: earlier gaps, the latest gap cut off
  // where this frame starts, and any idle time from the line's last busy moment up to that start.
  if (collision_pending_ && !bytes.empty()) {
    const double starts = std::max(now, line_free_);
    const double last_gap = std::max(0.0, std::min(last_gap_to_, starts) - last_gap_from_);
    idle_after_collision.push_back(idle_before_last_gap_ + last_gap +
                                   std::max(0.0, starts - line_busy_until_));
    collision_pending_ = false;
  }
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // line_free_ serialises controller writes: each byte ends one byte time after the later of now
    // and the previous byte's end.
    const double through = std::max(now, line_free_) + bt;
    line_free_ = through;
    char echoed = bytes[i];
    // The 0x10 change applies only to the byte just before FD.
    if (faults.corrupt_echo && i + 1 < bytes.size() && bytes[i + 1] == kEnd) echoed ^= 0x10;
    double at = through;
    if (faults.split_frames) at = std::max(through, echo_last_ + kSplitGap);
    echo_last_ = at;
    const char heard = Place(at, echoed, Source::kController);
    // The receiver answers once the frame has come round the bus.
    if (!faults.no_answers) Hear(echoed == bytes[i] ? heard : bytes[i], at);
  }
}

std::string Receiver::Output(double now) {
  std::string due;
  // out_ is kept sorted, so bytes come out in line order.
  while (!out_.empty() && out_.front().at <= now) {
    due += out_.front().byte;
    out_.pop_front();
  }
  return due;
}

double Receiver::NextDue() const { return out_.empty() ? kNever : out_.front().at; }

void Receiver::ClearOutput() {
  out_.clear();
  // The half-assembled frame is dropped too, so the next frame is parsed from scratch.
  partial_.clear();
}

void Receiver::TurnDial(std::uint64_t hz, double now) {
  frequency_hz = hz;
  on_blank_channel = false;
  // State is updated before this check, so a fault only suppresses the report.
  if (faults.no_echo || faults.no_answers) return;
  Send(Frame(report_to, address, '\x00' + EncodeFrequency(hz)), now);
}

void Receiver::SwitchMode(std::uint8_t new_mode, std::uint8_t new_filter, double now) {
  mode = new_mode;
  filter = new_filter;
  if (faults.no_echo || faults.no_answers) return;
  Send(Frame(report_to, address, '\x01' + ModeData(mode, filter)), now);
}

void Receiver::InjectBytes(std::string_view bytes, double now) {
  if (faults.no_echo) return;
  const double bt = ByteTime();
  for (char c : bytes) {
    // Noise advances line_free_, delaying later controller bytes. Place never makes kNoise bytes
    // collide.
    line_free_ = std::max(now, line_free_) + bt;
    Place(line_free_, c, Source::kNoise);
  }
}

std::uint8_t Receiver::PrinterStatus(std::uint8_t data) const {
  if (!SquelchOpen()) return 0x7F;
  return (data & 0x01) ? 0x7F : 0x3F;
}

std::uint8_t Receiver::ModemInputs(std::uint8_t outputs) const {
  const std::uint8_t dsr = 0x02;
  // Gives 0x03 when the squelch is open and DTR is set, otherwise 0x02.
  return SquelchOpen() && (outputs & 0x01) ? dsr | 0x01 : dsr;
}

bool Receiver::SquelchOpen() const {
  // The comparison is done in whole Hz: open when twice the distance is at most the width. Centre
  // 145.0 MHz with width 12.5 kHz opens at up to 6250 Hz away.
  const auto f = static_cast<long long>(frequency_hz);
  for (const Signal& s : signals) {
    const long long centre = std::llround(s.centre_mhz * 1e6);
    const long long width = std::llround(s.width_khz * 1e3);
    if (std::llabs(f - centre) * 2 <= width) return true;
  }
  return false;
}

void Receiver::Send(std::string frame, double at) {
  if (faults.noise) frame.insert(0, kNoise);
  const double bt = ByteTime();
  // Starting no earlier than sender_free_ keeps a new frame from overlapping the receiver's
  // previous one.
  double t = std::max(at, sender_free_);
  for (std::size_t i = 0; i < frame.size(); ++i) {
    if (faults.split_frames) t += kSplitGap;  // also apart from the echo before
    t += bt;
    Place(t, frame[i], Source::kReceiver);
  }
  sender_free_ = t;
}

// Keeps out_ in time order; bytes due at the same time keep the order given.
char Receiver::Place(double at, char byte, Source source) {
  const double bt = ByteTime();
  if (bt > 0 && source != Source::kNoise) {
    // Two bytes overlap when their ends are less than a byte time apart
    // (with room for rounding: back-to-back bytes do not collide).
    for (auto it = out_.begin(); it != out_.end(); ++it) {
      const bool other = it->source != source && it->source != Source::kNoise;
      if (!other || std::abs(it->at - at) >= bt * (1 - 1e-6)) continue;
      const char garbled = static_cast<char>(U8(it->byte) & U8(byte));
      const double end = std::max(it->at, at);
      out_.erase(it);
      collisions += 2;
      // The first collision since the controller's last frame resets the gap sums.
      if (!collision_pending_) idle_before_last_gap_ = last_gap_from_ = last_gap_to_ = 0;
      collision_pending_ = true;
      Place(end, garbled, Source::kNoise);
      return garbled;
    }
  }
  auto it = out_.end();
  while (it != out_.begin() && std::prev(it)->at > at) --it;
  out_.insert(it, Pending{at, byte, source});
  // The line's idle stretches after a collision, for idle_after_collision.
  if (collision_pending_ && at - bt > line_busy_until_) {
    idle_before_last_gap_ += last_gap_to_ - last_gap_from_;
    last_gap_from_ = line_busy_until_;
    last_gap_to_ = at - bt;
  }
  line_busy_until_ = std::max(line_busy_until_, at);
  return byte;
}

void Receiver::Hear(char byte, double at) {
  partial_ += byte;
  if (byte != kEnd) {
    // A stream that never ends a frame must not grow without bound.
    if (partial_.size() > 512) partial_.erase(0, partial_.size() - 64);
    return;
  }
  std::string raw = std::move(partial_);
  partial_.clear();
  // Drops the FD.
  raw.pop_back();
  // The body starts after the last pair of FE; a longer run of FE counts as
  // one preamble, as on the real set.
  std::size_t start = std::string::npos;
  // The last FE FE pair wins: FE FE FE 08 00 03 starts the body at 08.
  for (std::size_t i = 1; i < raw.size(); ++i) {
    if (raw[i] == kPreamble && raw[i - 1] == kPreamble) start = i + 1;
  }
  if (start == std::string::npos) return;
  std::string body = raw.substr(start);
  // A body needs destination, source and command; frames for other addresses are ignored.
  if (body.size() < 3 || U8(body[0]) != address) return;
  Act(body, at);
}

void Receiver::Act(const std::string& body, double now) {
  frames_heard.push_back(body);
  const std::uint8_t from = U8(body[1]);
  const std::uint8_t command = U8(body[2]);
  // Answer runs even for transceive commands, so their state changes take effect unanswered.
  std::string answer = Answer(command, std::string_view(body).substr(3));
  // Transceive data is taken, not acknowledged.
  if ((command == 0x00 || command == 0x01) && !ack_transceive) return;
  Send(Frame(from, address, answer), now + faults.answer_delay);
}

std::string Receiver::Answer(std::uint8_t command, std::string_view data) {
  switch (command) {
    case 0x00:
    case 0x05: {
      std::uint64_t hz = 0;
      if (!DecodeFrequency(data, hz)) return kRefuse;
      // The GHz band is added before the range check.
      if (hz < kGHz && ghz_band) hz += kGHz;
      if (hz < kLowest || hz >= kBeyond) return kRefuse;
      frequency_hz = hz;
      on_blank_channel = false;
      return kAccept;
    }
    case 0x01:
    case 0x06: {
      // Without a second byte the filter is 0x01. Only modes 02 and 05 with filters 00 to 03 pass.
      if (data.empty() || data.size() > 2) return kRefuse;
      const std::uint8_t m = U8(data[0]);
      const std::uint8_t f = data.size() == 2 ? U8(data[1]) : 0x01;
      if ((m != 0x02 && m != 0x05) || f > 0x03) return kRefuse;
      mode = m;
      filter = f;
      return kAccept;
    }
    case 0x03:
      if (!data.empty()) return kRefuse;
      // A blank channel reports FF, not the frequency kept from before.
      if (on_blank_channel) return Bytes({0x03, 0xFF});
      return '\x03' + EncodeFrequency(frequency_hz);
    case 0x04:
      if (!data.empty()) return kRefuse;
      return '\x04' + ModeData(mode, filter);
    case 0x07:
      if (!data.empty()) return kRefuse;
      on_blank_channel = false;
      return kAccept;
    case 0x08: {
      // With no data the current channel is reselected. Both forms give 0..99, since two bytes
      // need a leading 00, keeping the index inside memory.
      int n = channel;
      if (data.size() == 1) {
        if (!FromBcd(data[0], n)) return kRefuse;
      } else if (data.size() == 2) {
        int hi = 0, lo = 0;
        if (!FromBcd(data[0], hi) || !FromBcd(data[1], lo) || hi != 0) return kRefuse;
        n = lo;
      } else if (!data.empty()) {
        return kRefuse;
      }
      channel = n;
      const Memory& m = memory[static_cast<std::size_t>(n)];
      // A blank channel leaves frequency, mode and filter as they were.
      on_blank_channel = m.blank;
      if (!m.blank) {
        frequency_hz = m.hz;
        mode = m.mode;
        filter = m.filter;
      }
      return kAccept;
    }
    case 0x09:
      // After 0B or selecting a blank channel, storing is refused until 07 or a tune clears
      // on_blank_channel. 07 keeps the channel, so 09 then fills it.
      if (!data.empty() || on_blank_channel) return kRefuse;
      memory[static_cast<std::size_t>(channel)] = Memory{false, frequency_hz, mode, filter};
      return kAccept;
    case 0x0B:
      if (!data.empty()) return kRefuse;
      memory[static_cast<std::size_t>(channel)] = Memory{};
      on_blank_channel = true;
      return kAccept;
    default: return kRefuse;
  }
}

}  // namespace r7000
