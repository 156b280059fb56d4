/*
 * Holds the lock-out file as a list of lines, each keeping its text, its own line end and what it
 * locks, so an unchanged list writes back the bytes it was read from. ParseLockOuts splits the
 * text and Understand classifies each line by its first word. The queries scan every line. The
 * changes either append a line whose end comes from NewLineEnd or remove matching lines, keeping
 * the rest in order.
 */
#include "core/lockouts.h"

#include <algorithm>
#include <cerrno>

#include "core/errors.h"
#include "core/program_state.h"
#include "library/frequency_text.h"
#include "library/unicode_text.h"
#include "platform/files.h"

namespace rcv {
namespace {

// Used only when no line has an end, as in an empty list or one whose single line ends the file
// without one.
constexpr char kDefaultLineEnd[] = "\r\n";  // as in the settings file

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "CH7", "CH07", "ch42": the channel number, or nothing.
std::optional<int> ChannelOf(std::string_view token) {
  // Two letters and one or two digits: "CH7" and "CH07" pass, "CH100" is too long, and the number
  // is then held to the channel range.
  if (token.size() < 3 || token.size() > 4) return std::nullopt;
  if ((token[0] != 'C' && token[0] != 'c') || (token[1] != 'H' && token[1] != 'h')) {
    return std::nullopt;
  }
  int n = 0;
  for (char c : token.substr(2)) {
    if (!IsDigit(c)) return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < kFirstChannel || n > kLastChannel) return std::nullopt;
  return n;
}

// What one line locks out, from its text up to the first blank.
void Understand(LockOutLine& line, bool first) {
  std::string_view token = line.text;
  // A byte order mark can only open the file, so only the first line loses it before its word is
  // read.
  if (first && token.starts_with(kByteOrderMark)) token.remove_prefix(kByteOrderMark.size());
  // Cut at the first blank or tab; with neither, find gives npos and the whole text is the word. A
  // word that reads as a frequency is never tried as a channel.
  token = token.substr(0, std::min(token.find(' '), token.find('\t')));
  if (const auto hz = FrequencyHz(token)) {
    line.kind = LockOutLine::Kind::kFrequency;
    line.hz = *hz;
  } else if (const auto n = ChannelOf(token)) {
    line.kind = LockOutLine::Kind::kChannel;
    line.channel = *n;
  }
}

// The end a new line gets: the file's own, else the settings file's.
std::string NewLineEnd(const LockOutList& list) {
  for (const LockOutLine& line : list.lines) {
    if (!line.end.empty()) return line.end;
  }
  return kDefaultLineEnd;
}

void Append(LockOutList& list, LockOutLine line) {
  // The new line takes the first end any line has, so a CR LF file gains CR LF lines.
  line.end = NewLineEnd(list);
  list.lines.push_back(std::move(line));
}

template <typename Match>
bool RemoveLines(LockOutList& list, Match match) {
  const auto removed = std::remove_if(list.lines.begin(), list.lines.end(), match);
  const bool any = removed != list.lines.end();
  list.lines.erase(removed, list.lines.end());
  return any;
}

bool WithinReach(const LockOutLine& line, std::int64_t hz) {
  if (line.kind != LockOutLine::Kind::kFrequency) return false;
  // With a lock at 145500000 Hz, a signal at 145505000 is within reach and one at 145505001 is
  // not.
  const std::int64_t distance = line.hz > hz ? line.hz - hz : hz - line.hz;
  return distance <= kLockOutReachHz;
}

bool LocksChannel(const LockOutLine& line, int channel) {
  return line.kind == LockOutLine::Kind::kChannel && line.channel == channel;
}

}  // namespace

LockOutList ParseLockOuts(std::string_view text) {
  LockOutList list;
  while (!text.empty()) {
    LockOutLine line;
    const std::size_t lf = text.find('\n');
    std::string_view body = text.substr(0, lf);
    std::string_view end;
    // A last line without LF gets an empty end; "A\n" gives one line and no trailing empty one,
    // and empty text gives no lines.
    if (lf == std::string_view::npos) {
      text = {};
    } else {
      text.remove_prefix(lf + 1);
      end = "\n";
      // Only a CR just before the LF belongs to the end; any other CR stays in the text.
      if (body.ends_with('\r')) {
        body.remove_suffix(1);
        end = "\r\n";
      }
    }
    // Each assigned once, from a view: GCC 12 warns of an uninitialised
    // read when the end is assigned twice.
    line.end = std::string(end);
    line.text = std::string(body);
    Understand(line, list.lines.empty());
    list.lines.push_back(std::move(line));
  }
  return list;
}

std::string FormatLockOuts(const LockOutList& list) {
  // A list holding only "A" without an end, with one line appended and no other ends, formats as
  // "A\r\n" then the new line and its "\r\n".
  const std::string fallback = NewLineEnd(list);
  std::string text;
  for (std::size_t i = 0; i < list.lines.size(); ++i) {
    const LockOutLine& line = list.lines[i];
    text += line.text;
    // A last line without an end gets one once another follows it.
    text += !line.end.empty() || i + 1 == list.lines.size() ? line.end : fallback;
  }
  return text;
}

std::optional<std::int64_t> FrequencyHz(std::string_view text) {
  const std::size_t point = std::min(text.find('.'), text.size());
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point < text.size() ? text.substr(point + 1) : std::string_view{};
  if (whole.empty() || whole.size() > 4 || fraction.size() > 6) return std::nullopt;
  // A point needs digits after it: "145." is refused, while "145" alone is whole megahertz.
  if (point < text.size() && fraction.empty()) return std::nullopt;
  std::int64_t hz = 0;
  for (char c : whole) {
    if (!IsDigit(c)) return std::nullopt;
    hz = hz * 10 + (c - '0');
  }
  std::int64_t micro = 0;
  // The fraction is padded with zeros to six digits: "145.5" gives 145 * 1000000 + 500000 =
  // 145500000 Hz, as "0145.500000" does.
  for (std::size_t i = 0; i < 6; ++i) {
    const char c = i < fraction.size() ? fraction[i] : '0';
    if (!IsDigit(c)) return std::nullopt;
    micro = micro * 10 + (c - '0');
  }
  return hz * 1000000 + micro;
}

bool HasLockOuts(const LockOutList& list) {
  return std::any_of(list.lines.begin(), list.lines.end(), [](const LockOutLine& line) {
    return line.kind != LockOutLine::Kind::kOther;
  });
}

bool FrequencyLockedOut(const LockOutList& list, std::int64_t hz) {
  return std::any_of(list.lines.begin(), list.lines.end(),
                     [hz](const LockOutLine& line) { return WithinReach(line, hz); });
}

bool FrequencyLockedOut(const LockOutList& list, std::string_view frequency) {
  const auto hz = FrequencyHz(frequency);
  return hz && FrequencyLockedOut(list, *hz);
}

bool ChannelLockedOut(const LockOutList& list, int channel) {
  return std::any_of(list.lines.begin(), list.lines.end(),
                     [channel](const LockOutLine& line) { return LocksChannel(line, channel); });
}

std::set<int> LockedChannels(const LockOutList& list) {
  std::set<int> channels;
  for (const LockOutLine& line : list.lines) {
    if (line.kind == LockOutLine::Kind::kChannel) channels.insert(line.channel);
  }
  return channels;
}

void AddFrequencyLockOut(LockOutList& list, const std::string& frequency) {
  LockOutLine line;
  line.text = frequency;
  // A text that is no frequency still becomes a line, of kind kOther, and locks nothing.
  Understand(line, false);
  Append(list, std::move(line));
}

bool RemoveFrequencyLockOuts(LockOutList& list, std::int64_t hz) {
  return RemoveLines(list, [hz](const LockOutLine& line) { return WithinReach(line, hz); });
}

void AddChannelLockOut(LockOutList& list, int channel) {
  LockOutLine line;
  line.text = "CH" + ChannelText(channel);
  Understand(line, false);
  Append(list, std::move(line));
}

bool RemoveChannelLockOuts(LockOutList& list, int channel) {
  return RemoveLines(list,
                     [channel](const LockOutLine& line) { return LocksChannel(line, channel); });
}

LockOutList ReadLockOutFile(const std::string& path, std::string& problem) {
  problem.clear();
  try {
    return ParseLockOuts(ReadWholeFile(path));
  } catch (const ProgramError& error) {
    // A missing file leaves `problem` empty; any failure returns an empty list.
    if (error.system_error != ENOENT) problem = FailureReason(error);
  }
  return {};
}

void WriteLockOutFile(const std::string& path, const LockOutList& list) {
  ReplaceFile(path, FormatLockOuts(list));
}

}  // namespace rcv
