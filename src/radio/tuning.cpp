#include "radio/tuning.h"

#include "core/program_state.h"

namespace rcv {

// Placeholder bodies, to be written.
void SendFrequency(ProgramState&, const std::string&) {}
void FreqRead(ProgramState&) {}
void ModeRead(ProgramState&) {}
void FreqSet(ProgramState&) {}
void FreqUp(ProgramState&) {}
void FreqDown(ProgramState&) {}
void IncrSet(ProgramState&) {}
void IncrUp(ProgramState&) {}
void IncrDown(ProgramState&) {}
void ModeSet(ProgramState&, const std::string&) {}
void UpperLimitSet(ProgramState&) {}
void LowerLimitSet(ProgramState&) {}
void RefreshFrequency(ProgramState&) {}
void RefreshMode(ProgramState&) {}
void RefreshLowerLimit(ProgramState&) {}
void RefreshUpperLimit(ProgramState&) {}
void RefreshIncrement(ProgramState&) {}
void RefreshChannel(ProgramState&) {}
void ShowDescription(ProgramState&, int) {}
void RefreshSquelch(ProgramState&) {}

}  // namespace rcv
