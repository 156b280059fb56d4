#include "radio/seek_log.h"

#include "core/program_state.h"
#include "library/frequency_text.h"
#include "library/text_utils.h"
#include "radio/identification.h"
#include "screen/field_editing.h"
#include "screen/layout.h"

namespace rcv {
namespace {

constexpr int kMessageColumn = 10;
constexpr int kMessageWidth = 69;

// Control characters as '?': a line feed in a description must not make a
// second line of the log, nor an escape sequence reach whoever reads it.
std::string WithoutControls(std::string text) {
  for (char& c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = '?';
  }
  return text;
}

std::string TrimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

void ShowLogFailure(ProgramState& s, const std::string& reason) {
  const std::string text =
      std::string(kSeekLogName) + " cannot be written (" + reason + "): not logging";
  WriteKeepingCursor(s, kQuestionRow, kMessageColumn, FixedWidth(text, kMessageWidth));
}

}  // namespace

std::string SeekLogLine(const ProgramState& s, const std::string& when,
                        const std::string& frequency, const std::string& mode) {
  // The screen shows an unknown mode as AM; the log says it is not known.
  const std::string name = mode.empty() ? "---" : TrimRight(ModeName(mode));
  std::string line = when + ' ' + frequency + ' ' + name;
  if (const int n = ChannelHolding(s, frequency)) {
    line += ' ' + ChannelText(n);
    const std::string description =
        TrimRight(s.ChannelTable[static_cast<std::size_t>(n)].Description);
    if (!description.empty()) line += ' ' + description;
  }
  return WithoutControls(line) + '\n';
}

void LogSeekStop(ProgramState& s) {
  if (s.SeekLogOff) return;
  const std::string line = SeekLogLine(s, s.io.LocalDateTime(), s.Frequency, s.Mode);
  std::string reason;
  if (s.io.AppendToFile(kSeekLogName, line, reason) != Platform::AppendResult::kFailed) return;
  s.SeekLogOff = true;
  ShowLogFailure(s, reason);
}

}  // namespace rcv
