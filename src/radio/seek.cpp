#include "radio/seek.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/events.h"
#include "core/lockouts.h"
#include "core/program_state.h"
#include "core/squelch.h"
#include "library/frequency_text.h"
#include "radio/seek_log.h"
#include "radio/tuning.h"
#include "screen/refresh.h"

namespace rcv {
namespace {

constexpr char kCentringStep[] = "0001.0";
// How long a step that sent nothing (band edge, no frequency) sleeps before
// the keyboard is looked at again.
constexpr double kIdleStep = 0.1;
// Steps in a row that leave the frequency where it was (a band edge, a
// frequency the receiver refuses, a receiver that does not answer) before
// the seek gives up there, as if a key had ended it.
constexpr int kStuckSteps = 3;
// A scan's dwell: ScanDelay counts microseconds; none is longer than a
// second, and none shorter than a millisecond is waited for.
constexpr double kMicroseconds = 1e-6;
constexpr double kLongestDwell = 1.0;
constexpr double kShortestDwell = 0.001;

// `next` for a scan kept in its range: past the upper limit going up, the
// lower limit instead, and the reverse going down.
std::string KeptInLimits(const ProgramState& s, const std::string& next, bool up) {
  const double f = NumericValue(next);
  if (up && f > NumericValue(s.UpperLimit)) return s.LowerLimit;
  if (!up && f < NumericValue(s.LowerLimit)) return s.UpperLimit;
  return next;
}

// Tunes to `next` as one step of a seek.  A step that would leave the band
// sends nothing and so has no exchange to pace it: it sleeps a little
// instead (waking at once for a key), so the few steps at a band edge stay
// idle rather than spinning.  Counts in `stuck` the steps in a row that did
// not move.
void StepTo(ProgramState& s, const std::string& next, const ScanPacing& pacing, int& stuck) {
  const std::string before = s.Frequency;
  const bool sends = AcceptableFrequency(next);
  SendFrequency(s, next);
  if (!sends) {
    WaitUntil(s, s.io.Now() + kIdleStep);
  } else if (pacing.dwell) {
    ScanDwell(s);
  }
  stuck = s.Frequency == before ? stuck + 1 : 0;
}

// One Increment up or down (for a scan kept in its range, across to the
// other limit at the end of the range).
void Step(ProgramState& s, bool up, const ScanPacing& pacing, int& stuck) {
  std::string next = FormatFrequency(StepValue(s.Frequency, s.Increment, up));
  if (pacing.within_limits) next = KeptInLimits(s, next, up);
  StepTo(s, next, pacing, stuck);
}

// A key ends a seek, and is used up by it; a set from a remote client ends
// it the same way, and is carried out once the seek has returned.
bool KeyPressed(ProgramState& s) { return !ReadKeyNoWait(s).empty() || RemoteSetWaiting(s); }

// A FrequencyText in whole units of 100 Hz: its digits without the last two
// decimals ('0145.012600' gives 1450126).  Other texts (the no-frequency
// text among them) count by their numeric value.
std::int64_t HundredHertzUnits(const std::string& text) {
  bool digits = text.size() == 11 && text[4] == '.';
  std::int64_t units = 0;
  for (std::size_t i = 0; digits && i < 9; ++i) {
    if (i == 4) continue;
    const char c = text[i];
    if (c < '0' || c > '9') {
      digits = false;
    } else {
      units = units * 10 + (c - '0');
    }
  }
  if (digits) return units;
  return static_cast<std::int64_t>(NumericValue(text) * 10000.0 + 1e-6);
}

// Floor division and a remainder that is never negative.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Puts the saved tuning step back however the centring ends (also when a
// quit request unwinds it), so the saved settings never hold the 1 kHz step.
class IncrementKeeper {
 public:
  explicit IncrementKeeper(ProgramState& s) : s_(s), saved_(s.Increment) {}
  IncrementKeeper(const IncrementKeeper&) = delete;
  IncrementKeeper& operator=(const IncrementKeeper&) = delete;
  ~IncrementKeeper() { s_.Increment = saved_; }
  void Restore() {
    s_.Increment = saved_;
    RefreshIncrement(s_);
  }

 private:
  ProgramState& s_;
  std::string saved_;
};

// Steps while the squelch stays open, recording the last open frequency in
// `edge`.  False when a key ended it.  A signal that reaches past where the
// steps can go has its edge there.
bool FindEdge(ProgramState& s, bool up, std::string& edge) {
  for (int stuck = 0;;) {
    if (stuck >= kStuckSteps) return true;
    if (KeyPressed(s)) return false;
    if (!s.SquelchOpen) return true;
    edge = s.Frequency;
    Step(s, up, {}, stuck);
  }
}

// The centring's walk in 1 kHz steps, the receiver on the signal at the
// start: the lower edge, back to the start, the upper edge.  Leaves the
// receiver just above the signal.  False when a key ended it.
bool FindEdges(ProgramState& s, std::string& lo, std::string& hi) {
  const std::string start = s.Frequency;
  lo = hi = start;
  if (!FindEdge(s, false, lo)) return false;
  SendFrequency(s, start);
  return FindEdge(s, true, hi);
}

// The centre of the signal between `lo` and `hi`, in units of 100 Hz.
std::int64_t CentreOf(const std::string& lo, const std::string& hi) {
  return CentreTarget(HundredHertzUnits(lo), HundredHertzUnits(hi));
}

std::string CentreText(std::int64_t centre) {
  return FormatFrequency(static_cast<double>(centre) / 10000.0);
}

std::int64_t HertzOf(const std::string& text) {
  const auto hz = FrequencyHz(text);
  return hz ? *hz : HundredHertzUnits(text) * 100;
}

// A signal the seek heard, measured by the centring.
struct HeardSignal {
  std::string lo, hi;       // its edges
  std::int64_t centre = 0;  // where the centring lands, 100 Hz units
};

enum class Centring { kOnSignal, kLockedOut, kKey };

// The centring, the receiver on the signal at the start.  With
// `pass_locked`, a signal whose centre is locked out is only measured: the
// receiver is left above it.  The user's step is restored either way.
Centring Centre(ProgramState& s, HeardSignal& signal, bool pass_locked) {
  IncrementKeeper keeper(s);
  // 1 kHz steps while the field keeps showing the user's step.
  s.Increment = kCentringStep;
  Centring centring = Centring::kKey;
  // A key during either edge leaves the receiver where it got.
  if (FindEdges(s, signal.lo, signal.hi)) {
    signal.centre = CentreOf(signal.lo, signal.hi);
    centring = pass_locked && FrequencyLockedOut(s.LockOuts, signal.centre * 100)
                   ? Centring::kLockedOut
                   : Centring::kOnSignal;
    if (centring == Centring::kOnSignal) SendFrequency(s, CentreText(signal.centre));
  }
  keeper.Restore();
  return centring;
}

// Past the far edge of a signal passed by: the first frequency beyond it on
// the raster of the user's step from its centre, where a seek started on
// the centre would have got to.  False (and nothing sent) when there is no
// such frequency in the band, or the step is zero.
bool GoPast(ProgramState& s, bool up, const ScanPacing& pacing, const HeardSignal& signal,
            int& stuck) {
  const std::int64_t step = std::llround(NumericValue(s.Increment) * 1000.0);
  if (step <= 0) return false;
  const std::int64_t centre = signal.centre * 100;
  const std::int64_t beyond = up ? HertzOf(signal.hi) - centre : centre - HertzOf(signal.lo);
  const std::int64_t steps = std::max<std::int64_t>(1, FloorDiv(beyond, step) + 1);
  std::string next = FormatFrequency(
      static_cast<double>(up ? centre + steps * step : centre - steps * step) / 1e6);
  if (pacing.within_limits) next = KeptInLimits(s, next, up);
  if (!AcceptableFrequency(next)) return false;
  StepTo(s, next, pacing, stuck);
  return true;
}

bool Seek(ProgramState& s, bool up, const ScanPacing& pacing) {
  s.SquelchOpen = SquelchTest(s);
  int stuck = 0;
  for (;;) {
    // Leave the signal the receiver is on; a key here ends the seek
    // outright, and so does running out of steps.  Neither of those takes
    // a key.
    while (s.SquelchOpen) {
      Step(s, up, pacing, stuck);
      if (stuck >= kStuckSteps || KeyPressed(s)) return false;
    }
    bool found = false;
    for (;;) {
      Step(s, up, pacing, stuck);
      if (stuck >= kStuckSteps || KeyPressed(s)) break;
      if (s.SquelchOpen) {
        found = true;
        break;
      }
    }
    if (!found) {
      // Also after a key: the receiver lands on the 5 kHz raster.
      SignalCentre(s);
      return false;
    }
    // Heard right beside a lock: passed without spending the centring's
    // steps on it.
    if (FrequencyLockedOut(s.LockOuts, s.Frequency)) continue;
    HeardSignal signal;
    switch (Centre(s, signal, /*pass_locked=*/true)) {
      case Centring::kOnSignal: LogSeekStop(s); return true;
      case Centring::kKey: LogSeekStop(s); return false;
      case Centring::kLockedOut:
        if (!GoPast(s, up, pacing, signal, stuck)) return false;
        break;
    }
  }
}

}  // namespace

std::int64_t CentreTarget(std::int64_t lo, std::int64_t hi) {
  const std::int64_t c = lo + FloorDiv(hi - lo, 2);
  const std::int64_t r = c - FloorDiv(c, 100) * 100;
  const std::int64_t d = r > 75 ? 100 : r > 25 ? 50 : 0;
  return FloorDiv(c, 100) * 100 + d;
}

bool SeekUp(ProgramState& s, ScanPacing pacing) { return Seek(s, true, pacing); }

bool SeekDown(ProgramState& s, ScanPacing pacing) { return Seek(s, false, pacing); }

void SignalCentre(ProgramState& s) {
  HeardSignal signal;
  Centre(s, signal, /*pass_locked=*/false);
}

void ScanDwell(ProgramState& s) {
  const double seconds = std::min(s.ScanDelay * kMicroseconds, kLongestDwell);
  if (seconds < kShortestDwell) return;
  // Keys wait for the seek to read them after the dwell.
  const double until = s.io.Now() + seconds;
  while (s.io.Now() < until) WaitForReceiver(s, until);
  const bool open = SquelchTest(s);
  if (open == s.SquelchOpen) return;
  s.SquelchOpen = open;
  RefreshSquelch(s);
}

}  // namespace rcv
