// The serial port to the receiver: opening it (with the configuration
// screen when it won't open), the receive handler, and frame writing.
#pragma once

#include <string_view>

namespace rcv {

struct ProgramState;

// Opens COM<ComPort> at <BaudRate>; while that fails, shows the
// configuration screen and tries again.  Puts the program-wide error
// handler in force.
void OpenPort(ProgramState& s);

// Closes the port if open (at the orderly exit).
void ClosePort(ProgramState& s);

// True for the speeds the port can be opened with.
bool SupportedBaudRate(long baud);

// How long one byte takes on the line at BaudRate: 10 bit times.
double ByteTime(const ProgramState& s);

// Moves every received byte into RxBuffer and parses it.  Never re-entered,
// and never run while reply parsing runs on the foreground path.
void ReceiveHandler(ProgramState& s);

// Writes bytes to the open port; a line error (57) repeats the write.
void WritePort(ProgramState& s, std::string_view bytes);

}  // namespace rcv
