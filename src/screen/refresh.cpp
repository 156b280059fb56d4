#include "screen/refresh.h"

#include <string>

#include "core/program_state.h"
#include "library/frequency_text.h"
#include "library/text_utils.h"
#include "screen/field_editing.h"
#include "screen/layout.h"
#include "screen/lockout_marks.h"

namespace rcv {
namespace {

constexpr int kDescriptionWidth = 66;

// A value of the main screen, unless another screen stands over it.
void ShowMainValue(ProgramState& s, const std::string& text, int n) {
  if (!s.MainScreenCovered) ShowValue(s, text, n);
}

}  // namespace

void RefreshFrequency(ProgramState& s) {
  ShowMainValue(s, s.Frequency, kFrequencyField);
  RefreshSquelch(s);
  RefreshFrequencyLockMark(s);
}

void RefreshMode(ProgramState& s) { ShowMainValue(s, ModeName(s.Mode), kModeField); }

void RefreshLowerLimit(ProgramState& s) { ShowMainValue(s, s.LowerLimit, kLowerLimitField); }

void RefreshUpperLimit(ProgramState& s) { ShowMainValue(s, s.UpperLimit, kUpperLimitField); }

void RefreshIncrement(ProgramState& s) { ShowMainValue(s, s.Increment, kIncrementField); }

void RefreshChannel(ProgramState& s) {
  ShowMainValue(s, s.Channel, kChannelField);
  ShowDescription(s, ChannelNumber(s.Channel));
  RefreshChannelLockMark(s);
}

void ShowDescription(ProgramState& s, int channel) {
  // A channel number outside the table (a damaged Channel text) shows an
  // empty description rather than reading past the table.
  std::string text;
  if (channel >= 0 && channel < static_cast<int>(s.ChannelTable.size())) {
    text = s.ChannelTable[static_cast<std::size_t>(channel)].Description;
  }
  ShowMainValue(s, FixedWidth(text, kDescriptionWidth), kDescriptionField);
}

void RefreshSquelch(ProgramState& s) {
  ShowMainValue(s, s.SquelchOpen ? " Open " : "Closed", kSquelchField);
}

}  // namespace rcv
