#include "scan/lockout_keys.h"

#include <string>

#include "core/errors.h"
#include "core/lockouts.h"
#include "core/program_state.h"
#include "library/frequency_text.h"
#include "library/text_utils.h"
#include "platform/files.h"
#include "screen/field_editing.h"
#include "screen/layout.h"
#include "screen/lockout_marks.h"

namespace rcv {
namespace {

// Row 17 left of the resume rule of scan mode: from column 10, in line
// with the questions there, or from the frame when that is too short.
constexpr int kFirstColumn = 2;
constexpr int kQuestionColumn = 10;
constexpr int kLastColumn = 58;

void ShowNotice(ProgramState& s, const std::string& text) {
  const int width = kLastColumn - kFirstColumn + 1;
  const int indent = kQuestionColumn - kFirstColumn;
  std::string row = static_cast<int>(text.size()) <= width - indent
                        ? std::string(static_cast<std::size_t>(indent), ' ') + text
                        : text.substr(0, static_cast<std::size_t>(width));
  WriteKeepingCursor(s, kQuestionRow, kFirstColumn, PadRight(row, width));
  s.LockOutNoticeShown = true;
}

// Saves the list and says `done`, or why it could not be saved.
void SaveAndSay(ProgramState& s, const std::string& done) {
  if (!s.LockOutFileProblem.empty()) {
    ShowNotice(s, std::string(kLockOutFileName) + " not saved: " + s.LockOutFileProblem);
    return;
  }
  try {
    WriteLockOutFile(kLockOutFileName, s.LockOuts);
  } catch (const ProgramError& error) {
    ShowNotice(s, std::string(kLockOutFileName) + " not saved: " + FailureReason(error));
    return;
  }
  ShowNotice(s, done);
}

}  // namespace

void ToggleFrequencyLockOut(ProgramState& s) {
  const auto hz = FrequencyHz(s.Frequency);
  if (!hz) return;  // no frequency ("----.------"): nothing to lock out
  std::string done = "Lock-out removed";
  if (!RemoveFrequencyLockOuts(s.LockOuts, *hz)) {
    AddFrequencyLockOut(s.LockOuts, s.Frequency);
    done = s.Frequency + " locked out";
  }
  RefreshFrequencyLockMark(s);
  SaveAndSay(s, done);
}

void ToggleChannelLockOut(ProgramState& s) {
  const int n = ChannelNumber(s.Channel);
  if (n < kFirstChannel || n > kLastChannel) return;
  std::string done = "Lock-out removed";
  if (!RemoveChannelLockOuts(s.LockOuts, n)) {
    AddChannelLockOut(s.LockOuts, n);
    done = "Channel " + ChannelText(n) + " locked out";
  }
  RefreshChannelLockMark(s);
  SaveAndSay(s, done);
}

void ReadLockOuts(ProgramState& s) {
  // Saves that a crash interrupted left their temporary files behind.
  RemoveStaleTemporaries(kLockOutFileName);
  s.LockOuts = ReadLockOutFile(kLockOutFileName, s.LockOutFileProblem);
}

void ShowLockOutFileProblem(ProgramState& s) {
  if (s.LockOutFileProblem.empty()) return;
  ShowNotice(s, std::string(kLockOutFileName) + " cannot be read: " + s.LockOutFileProblem);
}

void ClearLockOutNotice(ProgramState& s) {
  if (!s.LockOutNoticeShown) return;
  WriteKeepingCursor(s, kQuestionRow, kFirstColumn,
                     std::string(kLastColumn - kFirstColumn + 1, ' '));
  s.LockOutNoticeShown = false;
}

}  // namespace rcv
