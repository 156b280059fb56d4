// How a scan paused on a signal goes on by itself: the rule key R cycles
// through, shown on row 17, and the watch on the squelch while paused.
#pragma once

#include <string>

#include "core/program_state.h"

namespace rcv {

// Off, Hang 2 s, Hang 5 s, Listen 10 s, then Off again.
ResumeRule NextResumeRule(ResumeRule rule);
// "Resume: Hang 2 s" and so on; "" for Off.
std::string ResumeRuleText(ResumeRule rule);
// Writes the rule at the right of row 17, or blanks it for Off.
void ShowResumeRule(ProgramState& s);
// Blanks it, whatever the rule (leaving scan mode).
void HideResumeRule(ProgramState& s);

// A pause of the scan, watched while a rule is on.
struct PauseWatch {
  bool on_signal = false;    // the seek ended on a signal by itself
  double since = 0;          // when the pause (or the rule) began
  double closed_since = -1;  // since when the squelch reads closed; -1 open
  double next_look = 0;      // when the squelch is read next
};

// The pause after a seek; `on_signal` when it stopped on a signal itself.
void StartPause(ProgramState& s, PauseWatch& watch, bool on_signal);
// Whether the pause is watched: paused on a signal with a rule on.  Else
// the scan waits for the user's key, as with the rule Off.
bool Watched(const ProgramState& s, const PauseWatch& watch);
// Reads the squelch cable (no frame goes to the receiver), keeps the
// SQUELCH field with it, and says whether the rule resumes the scan now.
bool LookAtSquelch(ProgramState& s, PauseWatch& watch);

}  // namespace rcv
