#include "core/settings_file.h"

#include <cstdint>
#include <limits>
#include <optional>

#include "core/errors.h"
#include "core/events.h"
#include "core/program_state.h"
#include "library/text_utils.h"
#include "library/unicode_text.h"
#include "platform/files.h"

namespace rcv {

namespace {

constexpr char kLineEnd[] = "\r\n";

// ---------------------------------------------------------------- writing

std::string SettingsText(const ProgramState& s) {
  std::string text;
  auto line = [&text](const std::string& value) { text += value + kLineEnd; };
  line(s.ComPort);
  line(s.BaudRate);
  line(s.LptNumber);
  // Text goes out in UTF-8, as Linux tools write it.
  line(s.DatabaseName);
  line(s.EditorName);
  line(s.Frequency);
  line(s.UpperLimit);
  line(s.LowerLimit);
  line(s.Increment);
  line(s.Channel);
  line(s.Mode);
  line(NumberText(s.ScanDelay));
  for (int n = kFirstChannel; n <= kLastChannel; ++n) {
    const ChannelRecord& record = s.ChannelTable[n];
    if (IsEmptyChannel(record)) continue;
    line(NumberText(n) + FixedWidth(record.Freq, kChannelFreqWidth));
    line(FixedWidth(record.Mode, 1));
    line(FixedWidth(record.Description, kChannelDescriptionWidth));
  }
  return text;
}

// ---------------------------------------------------------------- reading

// Thrown inside ReadSettings when the file is no good.
struct BadFile {};

// The lines of the file, as text: a line of UTF-8 is UTF-8, any other is
// code page 437 (as the files of the DOS days are); a byte-order mark
// before the first is no part of it.  A file whose first line ends in CR LF
// is split at CR LF only, so a lone LF inside a text survives; otherwise LF
// ends a line and one CR before it is dropped.
class LineReader {
 public:
  explicit LineReader(std::string bytes) : bytes_(std::move(bytes)) {
    // Every mark at the start is skipped: one kept as the start of the COM
    // port text would be written at the file's start and read as a mark.
    while (std::string_view(bytes_).substr(at_).starts_with(kByteOrderMark)) {
      at_ += kByteOrderMark.size();
    }
    const std::size_t lf = bytes_.find('\n', at_);
    crlf_ = lf != std::string::npos && lf > at_ && bytes_[lf - 1] == '\r';
  }

  bool AtEnd() const { return at_ >= bytes_.size(); }

  // The next line without its line end; a file ending too soon is no good.
  std::string Next() {
    if (AtEnd()) throw BadFile{};
    std::size_t end = bytes_.find(crlf_ ? "\r\n" : "\n", at_);
    std::size_t next = end == std::string::npos ? bytes_.size() : end + (crlf_ ? 2 : 1);
    if (end == std::string::npos) end = bytes_.size();
    if (!crlf_ && end > at_ && bytes_[end - 1] == '\r') --end;
    const std::string_view line = std::string_view(bytes_).substr(at_, end - at_);
    at_ = next;
    return TextFromBytes(line);
  }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
  bool crlf_ = false;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trimmed(const std::string& text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

// The decimal integer at the start of `text` after blanks, and where it
// ends.  Nothing when there are no digits or the value lies outside
// [low, high]: the file is then no good.
struct LeadingNumber {
  std::int64_t value;
  std::size_t end;
};
std::optional<LeadingNumber> ReadLeadingNumber(const std::string& text, std::int64_t low,
                                               std::int64_t high) {
  std::size_t at = 0;
  while (at < text.size() && IsBlank(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  const std::size_t digits = at;
  const std::int64_t limit = negative ? -low : high;
  std::int64_t magnitude = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    magnitude = magnitude * 10 + (text[at] - '0');
    if (magnitude > limit) return std::nullopt;  // long digit runs never overflow
  }
  if (at == digits) return std::nullopt;
  return LeadingNumber{negative ? -magnitude : magnitude, at};
}

void ReadHeader(ProgramState& s, LineReader& file) {
  s.ComPort = file.Next();
  s.BaudRate = file.Next();
  s.LptNumber = file.Next();
  s.DatabaseName = file.Next();
  s.EditorName = file.Next();
  file.Next();  // the frequency: the receiver reports its own
  s.UpperLimit = Trimmed(file.Next());
  s.LowerLimit = Trimmed(file.Next());
  s.Increment = Trimmed(file.Next());
  s.Channel = Trimmed(file.Next());
  file.Next();  // the mode: the receiver reports its own
  const auto delay = ReadLeadingNumber(file.Next(), std::numeric_limits<std::int32_t>::min(),
                                       std::numeric_limits<std::int32_t>::max());
  if (!delay) throw BadFile{};
  s.ScanDelay = static_cast<std::int32_t>(delay->value);
}

void ReadChannels(ProgramState& s, LineReader& file) {
  for (int n = kFirstChannel; n <= kLastChannel; ++n) {
    s.ChannelTable[n].Freq = std::string(kChannelFreqWidth, ' ');
  }
  while (!file.AtEnd()) {
    const std::string first = file.Next();
    if (Trimmed(first).empty()) continue;  // a hand-edited gap between records
    const auto number = ReadLeadingNumber(first, std::numeric_limits<std::int16_t>::min(),
                                          std::numeric_limits<std::int16_t>::max());
    if (!number) throw BadFile{};
    if (number->value == 0) return;  // an end mark: the rest is ignored
    ChannelRecord record;
    std::size_t freq = number->end;
    while (freq < first.size() && IsBlank(first[freq])) ++freq;
    record.Freq = FixedWidth(first.substr(freq), kChannelFreqWidth);
    const std::string mode = file.Next();
    record.Mode = mode.empty() ? " " : mode.substr(0, CharacterAt(mode, 0).length);
    record.Description = FixedWidth(file.Next(), kChannelDescriptionWidth);
    // A number outside the table is skipped with its record: storing it
    // would reach past the channels.
    if (number->value < kFirstChannel || number->value > kLastChannel) continue;
    s.ChannelTable[number->value] = record;  // a later duplicate wins
  }
}

}  // namespace

std::string NumberText(long value) {
  // The magnitude in unsigned arithmetic, so that the most negative value
  // has one too.
  const unsigned long magnitude =
      value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  // Built by appending: GCC 12 sees a -Wrestrict overlap in a literal put
  // before a string.
  std::string text(1, value < 0 ? '-' : ' ');
  text += std::to_string(magnitude);
  text += ' ';
  return text;
}

void WriteSettings(ProgramState& s) {
  // Reports still waiting from the receiver reach Frequency and Mode first.
  ParseReceived(s);
  const std::string text = SettingsText(s);

  // A failure here is the save's own: a fatal error must not try it again.
  s.SaveFailed = true;
  ReplaceFile(kSettingsFileName, text);
  s.SaveFailed = false;
}

bool ReadSettings(ProgramState& s) {
  try {
    std::string bytes;
    try {
      bytes = ReadWholeFile(kSettingsFileName);
    } catch (const ProgramError& error) {
      // Not damaged: unreadable (a permission, a directory, the disk).  It
      // may hold every setting and channel, so it is kept as it is.
      s.SettingsUnread = FailureReason(error);
      return false;
    }
    LineReader file(std::move(bytes));
    ReadHeader(s, file);
    ReadChannels(s, file);
  } catch (const BadFile&) {
    return false;  // what was read before the failure is kept
  }
  return true;
}

}  // namespace rcv
