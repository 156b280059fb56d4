#pragma once

#include <string>

namespace rcv {

struct ProgramState;

// The first memory channel (1 to 99) whose recorded frequency is
// `frequency`, or 0 when none is.
int ChannelHolding(const ProgramState& s, const std::string& frequency);

// Names the memory channel holding `frequency`, or says "Unidentified
// frequency".
void IdentifyFrequency(ProgramState& s, const std::string& frequency);

}  // namespace rcv
