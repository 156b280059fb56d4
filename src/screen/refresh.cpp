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

}  // namespace

void RefreshFrequency(ProgramState& s) {
  ShowValue(s, s.Frequency, kFrequencyField);
  RefreshSquelch(s);
  RefreshFrequencyLockMark(s);
}

void RefreshMode(ProgramState& s) { ShowValue(s, ModeName(s.Mode), kModeField); }

void RefreshLowerLimit(ProgramState& s) { ShowValue(s, s.LowerLimit, kLowerLimitField); }

void RefreshUpperLimit(ProgramState& s) { ShowValue(s, s.UpperLimit, kUpperLimitField); }

void RefreshIncrement(ProgramState& s) { ShowValue(s, s.Increment, kIncrementField); }

void RefreshChannel(ProgramState& s) {
  ShowValue(s, s.Channel, kChannelField);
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
  ShowValue(s, FixedWidth(text, kDescriptionWidth), kDescriptionField);
}

void RefreshSquelch(ProgramState& s) {
  ShowValue(s, s.SquelchOpen ? " Open " : "Closed", kSquelchField);
}

}  // namespace rcv
