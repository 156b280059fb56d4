// The CI-V command exchange: write a frame until its echo comes back, then
// optionally wait for the receiver's answer.
#pragma once

#include <string>
#include <string_view>

namespace rcv {

struct ProgramState;

// The body of a frame to the receiver: 08 E0 command data.
std::string CommandBody(int command, std::string_view data);

// Writes FE FE body FD, again every 1.5 s until the echo is seen.
void SendCommand(ProgramState& s, int command, std::string_view data);
// True once the echo of the frame written last has been seen.
bool WaitAck(ProgramState& s, double timeout);
// True once any frame from the receiver has been seen since the last write.
bool WaitAnswer(ProgramState& s, double timeout);

}  // namespace rcv
