#include "scan/scan_mode.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/events.h"
#include "core/program_state.h"
#include "library/frequency_text.h"
#include "library/text_utils.h"
#include "link/reply_parsing.h"
#include "platform/keys.h"
#include "radio/memory_channels.h"
#include "radio/seek.h"
#include "radio/tuning.h"
#include "scan/lockout_keys.h"
#include "scan/resume_rule.h"
#include "screen/field_editing.h"
#include "screen/layout.h"
#include "screen/row_notice.h"

namespace rcv {
namespace {

constexpr char kEsc = 27;

// Doubling stops once the value has reached this bound (in size: a negative
// value from a hand-edited settings file must not double until it overflows).
constexpr std::int32_t kSlowestBound = 300000;

enum class ScanType { kFreqUp, kFreqDown, kChannelUp, kChannelDown };

// The size of ScanDelay as one asterisk per decimal digit, on the last row
// of the help panel.
void ShowScanDelay(ProgramState& s) {
  const std::string digits = std::to_string(std::llabs(static_cast<long long>(s.ScanDelay)));
  WriteKeepingCursor(s, 24, 60, "Scan delay:" + PadRight(std::string(digits.size(), '*'), 8));
}

// The last stop when it lies within the limits, else the lower limit.  A
// text that is no number (the empty text before the first visit) counts 0.
std::string StartFrequency(const ProgramState& s) {
  const double last = NumericValue(s.LastScanStop);
  if (NumericValue(s.LowerLimit) <= last && last <= NumericValue(s.UpperLimit)) {
    return s.LastScanStop;
  }
  return s.LowerLimit;
}

// One seek of the chosen type; true when it stopped on a signal by itself.
// A frequency scan with a zero step could only tune in place until a key
// came, so it runs no seek at all.  A scan that goes on by itself keeps to
// its range.
bool RunSeek(ProgramState& s, ScanType type) {
  const bool frequency_scan = type == ScanType::kFreqUp || type == ScanType::kFreqDown;
  if (frequency_scan && NumericValue(s.Increment) == 0) return false;
  const ScanPacing pacing{.dwell = true, .within_limits = s.Resume != ResumeRule::kOff};
  switch (type) {
    case ScanType::kFreqUp: return SeekUp(s, pacing);
    case ScanType::kFreqDown: return SeekDown(s, pacing);
    case ScanType::kChannelUp: return ChannelSeekUp(s, pacing);
    case ScanType::kChannelDown: return ChannelSeekDown(s, pacing);
  }
  return false;
}

bool ChannelScan(ScanType type) {
  return type == ScanType::kChannelUp || type == ScanType::kChannelDown;
}

// The next key of a pause.  While the pause is watched, the squelch is
// read between keys, and `resume` says when the rule ends the pause.  Sets
// from remote clients are carried out meanwhile.
std::string PauseKey(ProgramState& s, PauseWatch& watch, bool& resume) {
  if (!Watched(s, watch)) return ReadCommandKey(s);
  for (;;) {
    std::string key = ReadCommandKeyUntil(s, watch.next_look);
    if (!key.empty()) return key;
    if (LookAtSquelch(s, watch)) {
      resume = true;
      return {};
    }
  }
}

}  // namespace

void ScanMode(ProgramState& s) {
  const std::string saved_frequency = s.Frequency;
  const std::string saved_mode = s.Mode;

  SendFrequency(s, StartFrequency(s));
  ScanType type = ScanType::kFreqUp;
  bool running = false;
  PauseWatch pause;
  ShowScanHelp(s);
  ShowScanDelay(s);
  if (s.Resume != ResumeRule::kOff) ShowResumeRule(s);

  for (;;) {
    if (running) {
      // Reports already in, and with them the squelch state, come first.
      ProcessReceived(s);
      // The seek ends on a signal or on a key, which it uses up.
      StartPause(s, pause, RunSeek(s, type));
      running = false;
      // A notice of the seek's may have covered the rule.
      if (s.Resume != ResumeRule::kOff) ShowResumeRule(s);
    }

    // Paused: nothing to do until a key comes, so sleep until then (the
    // receive handler still runs for reports made at the set, and sets from
    // remote clients are carried out).  On a signal, the resume rule may
    // end the pause instead.
    bool resume = false;
    const std::string key = UpperCaseKey(PauseKey(s, pause, resume));
    if (resume) {
      running = true;
      continue;
    }
    EndKeyNotice(s);
    if (key.size() == 2 && key[0] == '\0') {
      switch (key[1]) {
        case kScanUp:
          type = ScanType::kFreqUp;
          running = true;
          break;
        case kScanDown:
          type = ScanType::kFreqDown;
          running = true;
          break;
        case kScanPgUp:
          type = ScanType::kChannelUp;
          running = true;
          break;
        case kScanPgDn:
          type = ScanType::kChannelDown;
          running = true;
          break;
        case kScanRight: IncrUp(s); break;
        case kScanLeft: IncrDown(s); break;
        default: break;
      }
      continue;
    }
    if (key.size() != 1) continue;
    switch (key[0]) {
      case 'U': UpperLimitSet(s); break;
      case 'L': LowerLimitSet(s); break;
      case 'I': IncrSet(s); break;
      case ' ': running = true; break;
      // ScanDelay is the dwell of a scan's seek after each step.
      case 'S':
        if (-kSlowestBound < s.ScanDelay && s.ScanDelay < kSlowestBound) s.ScanDelay *= 2;
        ShowScanDelay(s);
        break;
      case 'F':
        if (s.ScanDelay >= 2) s.ScanDelay /= 2;
        ShowScanDelay(s);
        break;
      case 'B':
        if (ChannelScan(type)) {
          ToggleChannelLockOut(s);
        } else {
          ToggleFrequencyLockOut(s);
        }
        break;
      case 'R':
        s.Resume = NextResumeRule(s.Resume);
        ShowResumeRule(s);
        // A rule chosen now counts its time from now.
        StartPause(s, pause, pause.on_signal);
        break;
      case kEsc:
        // The channel a channel scan stopped on stays selected.
        s.LastScanStop = s.Frequency;
        SendFrequency(s, saved_frequency);
        ModeSet(s, saved_mode);
        ShowMainHelp(s);
        // Row 17 is empty on the main screen.
        if (s.Resume != ResumeRule::kOff) HideResumeRule(s);
        EndKeyNotice(s);
        return;
      default: break;
    }
  }
}

}  // namespace rcv
