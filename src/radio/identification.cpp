#include "radio/identification.h"

#include "core/program_state.h"
#include "library/frequency_text.h"
#include "library/text_utils.h"
#include "screen/field_editing.h"
#include "screen/layout.h"
#include "screen/lockout_marks.h"
#include "screen/refresh.h"

namespace rcv {

int ChannelHolding(const ProgramState& s, const std::string& frequency) {
  for (int n = kFirstChannel; n <= kLastChannel; ++n) {
    if (s.ChannelTable[static_cast<std::size_t>(n)].Freq == frequency) return n;
  }
  return 0;
}

namespace {

// The channel the desk calls current, when its record holds `frequency`:
// two channels may hold the same frequency, and taking the receiver's
// selected one away from it would make PgUp and PgDn step from the wrong
// place.  0 otherwise.
int CurrentChannelHolding(const ProgramState& s, const std::string& frequency) {
  const int current = ChannelNumber(s.Channel);
  if (current < kFirstChannel || current > kLastChannel) return 0;
  return s.ChannelTable[static_cast<std::size_t>(current)].Freq == frequency ? current : 0;
}

}  // namespace

void IdentifyFrequency(ProgramState& s, const std::string& frequency) {
  int n = CurrentChannelHolding(s, frequency);
  if (n == 0) n = ChannelHolding(s, frequency);
  if (n != 0) {
    ShowDescription(s, n);
    s.Channel = ChannelText(n);
    ShowValue(s, s.Channel, kChannelField);
    RefreshChannelLockMark(s);
    return;
  }
  ShowValue(s, PadRight("Unidentified frequency", 66), kDescriptionField);
}

}  // namespace rcv
