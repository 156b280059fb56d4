// Seeking a signal and centring on it.
#pragma once

#include <cstdint>

namespace rcv {

struct ProgramState;

void SeekUp(ProgramState& s);
void SeekDown(ProgramState& s);
void SignalCentre(ProgramState& s);

// The centring target, in units of 100 Hz, for a signal whose squelch-open
// edges lie at `lo` and `hi` (same units): the middle moved to the 5 kHz
// raster, a middle exactly 2.5 or 7.5 kHz past a 10 kHz mark going down.
std::int64_t CentreTarget(std::int64_t lo, std::int64_t hi);

}  // namespace rcv
