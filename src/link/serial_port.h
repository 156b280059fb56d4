// The serial port to the receiver: opening it, the receive handler, and
// frame writing.
#pragma once

#include <string_view>

namespace rcv {

struct ProgramState;

// Opens COM<ComPort> at <BaudRate> (anew when it is open), installs the
// receive path and puts the program-wide error handler in force.  False
// when it cannot be opened, with PortFailure saying why: the callers then
// show the configuration screen, where the settings can be put right.
bool OpenPort(ProgramState& s);

// Makes the waits and the save run ReceiveHandler and ProcessReceived.
void InstallReceivePath(ProgramState& s);

// How long one byte takes on the line at BaudRate: 10 bit times.
double ByteTime(const ProgramState& s);

// Moves every received byte into RxBuffer and parses it.  Never re-entered,
// and never run while reply parsing runs on the foreground path.
void ReceiveHandler(ProgramState& s);

// Writes bytes to the open port; a line error (57) repeats the write.
void WritePort(ProgramState& s, std::string_view bytes);

}  // namespace rcv
