#include "radio/identification.h"

#include "core/program_state.h"
#include "library/text_utils.h"
#include "radio/frequency_text.h"
#include "radio/tuning.h"
#include "screen/field_editing.h"
#include "screen/layout.h"

namespace rcv {

namespace {

// The channel the desk calls current, when its record holds `frequency`:
// two channels may hold the same frequency, and taking the receiver's
// selected one away from it would make PgUp and PgDn step from the wrong
// place.  0 otherwise.
int CurrentChannelHolding(const ProgramState& s, const std::string& frequency) {
  const int current = ChannelNumber(s.Channel);
  if (current < 1 || current > 99) return 0;
  return s.ChannelTable[static_cast<std::size_t>(current)].Freq == frequency ? current : 0;
}

}  // namespace

void IdentifyFrequency(ProgramState& s, const std::string& frequency) {
  if (const int current = CurrentChannelHolding(s, frequency)) {
    ShowDescription(s, current);
    ShowValue(s, s.Channel, kChannelField);
    return;
  }
  for (int n = 1; n <= 99; ++n) {
    if (s.ChannelTable[n].Freq == frequency) {
      ShowDescription(s, n);
      s.Channel = ChannelText(n);
      ShowValue(s, s.Channel, kChannelField);
      return;
    }
  }
  ShowValue(s, PadRight("Unidentified frequency", 66), kDescriptionField);
}

}  // namespace rcv
