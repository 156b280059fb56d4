// The refresh operations: each writes one value of the program state into
// its field of the main screen (nothing while another screen stands over
// it).
#pragma once

namespace rcv {

struct ProgramState;

void RefreshFrequency(ProgramState& s);
void RefreshMode(ProgramState& s);
void RefreshLowerLimit(ProgramState& s);
void RefreshUpperLimit(ProgramState& s);
void RefreshIncrement(ProgramState& s);
void RefreshChannel(ProgramState& s);
void ShowDescription(ProgramState& s, int channel);
void RefreshSquelch(ProgramState& s);

}  // namespace rcv
