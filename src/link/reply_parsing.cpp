#include "link/reply_parsing.h"

#include "core/program_state.h"

namespace rcv {

// Placeholder bodies, to be written.
void ProcessReceived(ProgramState& s) { s.RxBuffer.clear(); }
void HandleFrame(ProgramState&, std::string_view) {}
std::string DecodeFrequency(std::string_view, int) { return kNoFrequency; }

}  // namespace rcv
