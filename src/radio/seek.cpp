#include "radio/seek.h"

#include "core/program_state.h"

namespace rcv {

// Placeholder bodies, to be written.
void SeekUp(ProgramState&) {}
void SeekDown(ProgramState&) {}
void SignalCentre(ProgramState&) {}

}  // namespace rcv
