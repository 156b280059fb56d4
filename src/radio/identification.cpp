#include "radio/identification.h"

#include "core/program_state.h"
#include "library/text_utils.h"
#include "radio/frequency_text.h"
#include "radio/tuning.h"
#include "screen/field_editing.h"
#include "screen/layout.h"
#include "screen/lockout_marks.h"

namespace rcv {

void IdentifyFrequency(ProgramState& s, const std::string& frequency) {
  for (int n = 1; n <= 99; ++n) {
    if (s.ChannelTable[n].Freq == frequency) {
      ShowDescription(s, n);
      s.Channel = ChannelText(n);
      ShowValue(s, s.Channel, kChannelField);
      RefreshChannelLockMark(s);
      return;
    }
  }
  ShowValue(s, PadRight("Unidentified frequency", 66), kDescriptionField);
}

}  // namespace rcv
