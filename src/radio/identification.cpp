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

void IdentifyFrequency(ProgramState& s, const std::string& frequency) {
  if (const int n = ChannelHolding(s, frequency)) {
    ShowDescription(s, n);
    s.Channel = ChannelText(n);
    ShowValue(s, s.Channel, kChannelField);
    RefreshChannelLockMark(s);
    return;
  }
  ShowValue(s, PadRight("Unidentified frequency", 66), kDescriptionField);
}

}  // namespace rcv
