// The squelch cable on a printer port.
#pragma once

namespace rcv {

struct ProgramState;

// Finds the printer port named by LptNumber.
void LocateSquelchPort(ProgramState& s);
// True when the squelch is open; leaves 01 on the data register.
bool SquelchTest(ProgramState& s);

}  // namespace rcv
