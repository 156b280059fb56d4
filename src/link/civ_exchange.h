// The CI-V command exchange: write a frame until its echo comes back, then
// optionally wait for the receiver's answer.
#pragma once

#include <string>
#include <string_view>

namespace rcv {

struct ProgramState;

// The body of a frame to the receiver at `receiver`: address, E0, command,
// data.
std::string CommandBody(unsigned char receiver, int command, std::string_view data);

// Writes FE FE body FD until the echo is seen: again every 1.5 s while
// nothing comes back, and, up to three times in a row, as soon as the line
// is quiet after a collision took the echo's place.
void SendCommand(ProgramState& s, int command, std::string_view data);
// True once the echo of the frame written last has been seen.
bool WaitAck(ProgramState& s, double timeout);
// True once any frame from the receiver has been seen since the last write.
bool WaitAnswer(ProgramState& s, double timeout);

}  // namespace rcv
