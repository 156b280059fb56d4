// Seeking a signal and centring on it.
#pragma once

#include <cstdint>

namespace rcv {

struct ProgramState;

// How the seeks of a scan differ from those of the main screen's keys.
struct ScanPacing {
  // A dwell of ScanDelay after each step (ScanDwell).
  bool dwell = false;
  // Kept between LowerLimit and UpperLimit: the step that would pass one
  // limit goes to the other instead.
  bool within_limits = false;
};

// Step until a signal opens the squelch or a key is pressed, then centre.
// Signals that the lock-outs cover are passed by.  True when the seek ended
// on a signal by itself (not by a key, not at the end of the band).
bool SeekUp(ProgramState& s, ScanPacing pacing = {});
bool SeekDown(ProgramState& s, ScanPacing pacing = {});
void SignalCentre(ProgramState& s);

// A scan's dwell after a step: ScanDelay microseconds, at most a second,
// then the squelch is read again (the SQUELCH field follows).  A dwell under
// a millisecond, less than a wait can measure, is left out.
void ScanDwell(ProgramState& s);

// The centring target, in units of 100 Hz, for a signal whose squelch-open
// edges lie at `lo` and `hi` (same units): the middle moved to the 5 kHz
// raster, a middle exactly 2.5 or 7.5 kHz past a 10 kHz mark going down.
std::int64_t CentreTarget(std::int64_t lo, std::int64_t hi);

}  // namespace rcv
