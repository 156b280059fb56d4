#include "screen/lockout_marks.h"

#include <string>

#include "core/lockouts.h"
#include "core/program_state.h"
#include "screen/field_editing.h"

namespace rcv {
namespace {

constexpr char kMark[] = "LOCKED OUT";
// On the value rows, one column clear of the SQUELCH and CHANNEL frames.
constexpr int kFrequencyMarkRow = 6;
constexpr int kFrequencyMarkColumn = 54;
constexpr int kChannelMarkRow = 10;
constexpr int kChannelMarkColumn = 18;

// The number of a two-digit channel text; 0 for anything else.
int ChannelOf(const std::string& text) {
  if (text.size() != 2 || text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9') {
    return 0;
  }
  return (text[0] - '0') * 10 + (text[1] - '0');
}

void RefreshMark(ProgramState& s, bool locked, bool& shown, int row, int column) {
  // Nothing while another screen stands over the main one: the main
  // screen, drawn again, shows the marks of then.
  if (s.MainScreenCovered || (!locked && !shown)) return;
  const std::string text = locked ? kMark : std::string(sizeof kMark - 1, ' ');
  WriteKeepingCursor(s, row, column, text);
  shown = locked;
}

}  // namespace

void RefreshFrequencyLockMark(ProgramState& s) {
  RefreshMark(s, FrequencyLockedOut(s.LockOuts, s.Frequency), s.FrequencyLockMarkShown,
              kFrequencyMarkRow, kFrequencyMarkColumn);
}

void RefreshChannelLockMark(ProgramState& s) {
  RefreshMark(s, ChannelLockedOut(s.LockOuts, ChannelOf(s.Channel)), s.ChannelLockMarkShown,
              kChannelMarkRow, kChannelMarkColumn);
}

}  // namespace rcv
