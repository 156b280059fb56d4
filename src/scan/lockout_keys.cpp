/*
 * Key B's lock-out toggles and the lock-out file they are kept in. A toggle first tries to remove
 * locks for what is shown and adds one only when nothing was removed. It then refreshes the mark
 * on screen and saves the whole list, leaving a notice on row 17. A read problem recorded at
 * start-up stays in the state and blocks every later save.
 */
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
#include "screen/row_notice.h"

namespace rcv {
namespace {

// Saves the list and says `done`, or why it could not be saved.
void SaveAndSay(ProgramState& s, const std::string& done) {
  // A file that could not be read is never written over, so its entries are not lost. The change
  // made in memory still stands.
  if (!s.LockOutFileProblem.empty()) {
    ShowKeyNotice(s, std::string(kLockOutFileName) + " not saved: " + s.LockOutFileProblem);
    return;
  }
  try {
    // A ProgramError from the write becomes the notice instead of ending the program. Any other
    // exception passes on to the caller.
    WriteLockOutFile(kLockOutFileName, s.LockOuts);
  } catch (const ProgramError& error) {
    ShowKeyNotice(s, std::string(kLockOutFileName) + " not saved: " + FailureReason(error));
    return;
  }
  ShowKeyNotice(s, done);
}

}  // namespace

void ToggleFrequencyLockOut(ProgramState& s) {
  const auto hz = FrequencyHz(s.Frequency);
  if (!hz) return;  // no frequency ("----.------"): nothing to lock out
  std::string done = "Lock-out removed";
  // Removal comes first. Pressing B on a frequency already covered lifts the lock, and only when
  // nothing was removed is a new lock added.
  if (!RemoveFrequencyLockOuts(s.LockOuts, *hz)) {
    AddFrequencyLockOut(s.LockOuts, s.Frequency);
    done = s.Frequency + " locked out";
  }
  RefreshFrequencyLockMark(s);
  SaveAndSay(s, done);
}

void ToggleChannelLockOut(ProgramState& s) {
  const int n = ChannelNumber(s.Channel);
  // Any channel number outside kFirstChannel..kLastChannel is ignored, with no notice and no save.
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
  ShowKeyNotice(s, std::string(kLockOutFileName) + " cannot be read: " + s.LockOutFileProblem);
}

}  // namespace rcv
