#pragma once

#include <string>

namespace rcv {

struct ProgramState;

// Names the memory channel holding `frequency`, or says "Unidentified
// frequency".
void IdentifyFrequency(ProgramState& s, const std::string& frequency);

}  // namespace rcv
