#include "radio/seek.h"

#include <cstdint>
#include <string>

#include "core/events.h"
#include "core/program_state.h"
#include "radio/frequency_text.h"
#include "radio/seek_log.h"
#include "radio/tuning.h"
#include "scan/squelch.h"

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

// One FreqUp or FreqDown.  A step that would leave the band sends nothing
// and so has no exchange to pace it: it sleeps a little instead (waking at
// once for a key), so the few steps at a band edge stay idle rather than
// spinning.  Counts in `stuck` the steps in a row that did not move.
void Step(ProgramState& s, bool up, int& stuck) {
  const std::string before = s.Frequency;
  const bool sends = AcceptableFrequency(FormatFrequency(StepValue(s.Frequency, s.Increment, up)));
  up ? FreqUp(s) : FreqDown(s);
  if (!sends) WaitUntil(s, s.io.Now() + kIdleStep);
  stuck = s.Frequency == before ? stuck + 1 : 0;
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
    Step(s, up, stuck);
  }
}

void Seek(ProgramState& s, bool up) {
  s.SquelchOpen = SquelchTest(s);
  int stuck = 0;
  // Leave the signal the receiver is on; a key here ends the seek outright,
  // and so does running out of steps.  Neither of those takes a key.
  while (s.SquelchOpen) {
    Step(s, up, stuck);
    if (stuck >= kStuckSteps || KeyPressed(s)) return;
  }
  bool found = false;
  for (;;) {
    Step(s, up, stuck);
    if (stuck >= kStuckSteps || KeyPressed(s)) break;
    if (s.SquelchOpen) {
      found = true;
      break;
    }
  }
  // Also after a key: the receiver lands on the 5 kHz raster.
  SignalCentre(s);
  if (found) LogSeekStop(s);
}

}  // namespace

std::int64_t CentreTarget(std::int64_t lo, std::int64_t hi) {
  const std::int64_t c = lo + FloorDiv(hi - lo, 2);
  const std::int64_t r = c - FloorDiv(c, 100) * 100;
  const std::int64_t d = r > 75 ? 100 : r > 25 ? 50 : 0;
  return FloorDiv(c, 100) * 100 + d;
}

void SeekUp(ProgramState& s) { Seek(s, true); }

void SeekDown(ProgramState& s) { Seek(s, false); }

void SignalCentre(ProgramState& s) {
  IncrementKeeper keeper(s);
  // 1 kHz steps while the field keeps showing the user's step.
  s.Increment = kCentringStep;
  const std::string start = s.Frequency;
  std::string lo = start;
  std::string hi = start;
  // A key during either edge leaves the receiver where it got.
  if (FindEdge(s, false, lo)) {
    SendFrequency(s, start);
    if (FindEdge(s, true, hi)) {
      const std::int64_t target = CentreTarget(HundredHertzUnits(lo), HundredHertzUnits(hi));
      SendFrequency(s, FormatFrequency(static_cast<double>(target) / 10000.0));
    }
  }
  keeper.Restore();
}

}  // namespace rcv
