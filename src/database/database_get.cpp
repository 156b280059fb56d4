#include <cstddef>
#include <string>
#include <vector>

#include "core/file_io.h"
#include "core/program_state.h"
#include "database/database.h"
#include "library/cp437_text.h"
#include "library/text_utils.h"
#include "platform/platform.h"
#include "radio/frequency_text.h"
#include "radio/memory_channels.h"
#include "radio/tuning.h"
#include "screen/field_editing.h"
#include "screen/key_prompts.h"

namespace rcv {
namespace {

constexpr int kQuestionRow = 17;
constexpr int kQuestionColumn = 10;
constexpr int kSearchLength = 40;
constexpr std::size_t kMostTerms = 10;
constexpr int kLastChannel = 99;
constexpr int kFreqWidth = 11;
constexpr std::size_t kDescriptionWidth = 80;

void WriteAt(ProgramState& s, int row, int column, const std::string& text) {
  s.io.MoveCursor(row, column);
  s.io.Write(text);
}

void BlankQuestionRow(ProgramState& s) { WriteAt(s, kQuestionRow, 2, std::string(78, ' ')); }

// The terms of the search string, in order, up to the first empty one.
// Terms past the tenth are ignored.
std::vector<std::string> SearchTerms(const std::string& search) {
  const std::string upper = FoldCase(search);
  std::vector<std::string> terms;
  for (int k = 1; terms.size() < kMostTerms; ++k) {
    std::string term = CollapseSpaces(ExtractField(upper, ",", k));
    if (term.empty()) break;
    terms.push_back(std::move(term));
  }
  return terms;
}

// The lines of the database: CR LF ends a line, and so does LF alone.  A
// line in UTF-8 is decoded into code page 437.
std::vector<std::string> ReadLines(const std::string& name) {
  const std::string text = ReadWholeFile(name);
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(Cp437FromUtf8(line));
    start = end + 1;
  }
  return lines;
}

struct Entry {
  double mhz = 0;  // 0 or less: the line is no entry
  std::string mode;
  std::string description;
};

// Frequency before the first comma, mode between the first and the second,
// description (commas and all) after the second.
Entry ParseLine(const std::string& line) {
  Entry e;
  e.mhz = NumericValue(CollapseSpaces(ExtractField(line, ",", 1)));
  e.mode = CollapseSpaces(ExtractField(line, ",", 2));
  const std::size_t first = line.find(',');
  const std::size_t second = first == std::string::npos ? first : line.find(',', first + 1);
  if (second != std::string::npos) e.description = line.substr(second + 1);
  return e;
}

bool Matches(const std::string& description, const std::vector<std::string>& terms) {
  const std::string upper = FoldCase(description);
  for (const std::string& term : terms) {
    if (upper.find(term) == std::string::npos) return false;
  }
  return true;
}

bool IsModeLetter(const std::string& mode) {
  return mode == "A" || mode == "M" || mode == "N" || mode == "S";
}

}  // namespace

void DatabaseGet(ProgramState& s) {
  WriteAt(s, kQuestionRow, kQuestionColumn, "Search string: ");
  std::string search;
  EditText(s, search, kSearchLength);
  BlankQuestionRow(s);
  if (s.EscapePressed) return;

  WriteAt(s, kQuestionRow, kQuestionColumn, "Start load at channel # ");
  std::string start = s.Channel;
  EditNumber(s, start);
  BlankQuestionRow(s);
  if (s.EscapePressed) return;

  const std::string question = "Clear other channels (Y or N): N";
  WriteAt(s, kQuestionRow, kQuestionColumn, question);
  s.io.MoveCursor(kQuestionRow, kQuestionColumn + static_cast<int>(question.size()) - 1);
  const bool clear = ReadChoiceKey(s, "YN", "N") == "Y";
  BlankQuestionRow(s);
  WriteAt(s, kQuestionRow, 36, "Loading...");
  if (s.EscapePressed) {
    BlankQuestionRow(s);
    return;
  }

  const std::vector<std::string> terms = SearchTerms(search);
  if (terms.empty()) {
    BlankQuestionRow(s);
    return;
  }

  const std::vector<std::string> lines = ReadLines(Utf8FromCp437(s.DatabaseName));
  int n = static_cast<int>(NumericValue(start)) - 1;
  if (n < 0) n = 0;
  std::string mode = s.Mode;
  bool clearing = false;
  std::size_t next = 0;
  // A start beyond the last channel (typed into a wider channel text) has
  // no channel left to write or clear.
  while (n < kLastChannel) {
    if (next >= lines.size()) {
      if (!clear) break;
      clearing = true;
    }
    Entry entry;
    if (!clearing) {
      entry = ParseLine(lines[next++]);
      if (entry.mhz <= 0) continue;  // no entry; a signed frequency is none either
      if (!Matches(entry.description, terms)) continue;
      if (IsModeLetter(entry.mode)) mode = entry.mode;
    }

    ++n;
    s.Channel = ChannelText(n);
    ChannelSet(s, s.Channel);
    ChannelRecord& record = s.ChannelTable[static_cast<std::size_t>(n)];
    if (clearing) {
      ClearChannel(s);
      record.Freq = std::string(kFreqWidth, ' ');
      continue;
    }
    const std::string freq = FormatFrequency(entry.mhz);
    // A frequency the receiver cannot take is not sent; the entry is
    // stored all the same.
    SendFrequency(s, freq);
    s.Mode = mode;
    ModeSet(s, mode);
    MemoryWrite(s);
    record.Mode = PadRight(mode, 1).substr(0, 1);
    record.Freq = freq;
    record.Description =
        PadRight(entry.description, kDescriptionWidth).substr(0, kDescriptionWidth);
  }
  BlankQuestionRow(s);
}

}  // namespace rcv
