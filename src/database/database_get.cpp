#include <cstddef>
#include <string>
#include <vector>

#include "core/program_state.h"
#include "database/database.h"
#include "database/database_search.h"
#include "library/frequency_text.h"
#include "library/text_utils.h"
#include "platform/platform.h"
#include "radio/memory_channels.h"
#include "radio/tuning.h"
#include "screen/field_editing.h"
#include "screen/key_prompts.h"
#include "screen/layout.h"
#include "screen/row_notice.h"

namespace rcv {
namespace {

constexpr int kQuestionColumn = 10;
constexpr int kSearchLength = 40;

void BlankQuestionRow(ProgramState& s) { WriteAt(s, kQuestionRow, 2, std::string(78, ' ')); }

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

  int n = static_cast<int>(NumericValue(start)) - 1;
  if (n < 0) n = 0;
  std::string mode = s.Mode;
  // A start beyond the last channel (typed into a wider channel text) has
  // no channel left to write or clear.
  auto take = [&](const DatabaseEntry& entry) {
    if (n >= kLastChannel) return false;
    if (IsModeLetter(entry.mode)) mode = entry.mode;
    ++n;
    s.Channel = ChannelText(n);
    ChannelSet(s, s.Channel);
    const std::string freq = FormatFrequency(entry.mhz);
    // A frequency the receiver cannot take is not sent; the entry is
    // stored all the same.
    SendFrequency(s, freq);
    s.Mode = mode;
    ModeSet(s, mode);
    MemoryWrite(s);
    ChannelRecord& record = s.ChannelTable[static_cast<std::size_t>(n)];
    record.Mode = FixedWidth(mode, 1);
    record.Freq = freq;
    record.Description = FixedWidth(std::string(entry.description), kChannelDescriptionWidth);
    return n < kLastChannel;
  };
  const std::string problem = SearchDatabase(s.DatabaseName, terms, take);
  if (!problem.empty()) {
    // Whatever was loaded before a read failed stays; nothing is cleared.
    ShowNamedNotice(s, s.DatabaseName, ": " + problem);
    return;
  }
  // ClearChannel selects the channel shown and forgets its entry.
  while (clear && n < kLastChannel) {
    s.Channel = ChannelText(++n);
    ClearChannel(s);
  }
  BlankQuestionRow(s);
}

}  // namespace rcv
