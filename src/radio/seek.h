// Seeking a signal and centring on it.
#pragma once

namespace rcv {

struct ProgramState;

void SeekUp(ProgramState& s);
void SeekDown(ProgramState& s);
void SignalCentre(ProgramState& s);

}  // namespace rcv
