// The tuning operations behind the keys.
#pragma once

#include <string>

namespace rcv {

struct ProgramState;

void SendFrequency(ProgramState& s, const std::string& text);
void FreqRead(ProgramState& s);
void ModeRead(ProgramState& s);
void FreqSet(ProgramState& s);
// What F does once the frequency has been typed: tunes to `text` (a blank
// channel gets FM with it).
void FreqSetTo(ProgramState& s, const std::string& text);
void FreqUp(ProgramState& s);
void FreqDown(ProgramState& s);
void IncrSet(ProgramState& s);
void IncrUp(ProgramState& s);
void IncrDown(ProgramState& s);
void ModeSet(ProgramState& s, const std::string& code);
void UpperLimitSet(ProgramState& s);
void LowerLimitSet(ProgramState& s);

}  // namespace rcv
