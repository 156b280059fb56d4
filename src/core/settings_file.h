// The settings file RCVDESK.CFG: configuration, tuning state and the
// program's copy of the memory channels, carried from one run to the next.
#pragma once

#include <string>

namespace rcv {

struct ProgramState;

// Replaces the file with the current state, crash-safely (a temporary file
// in the same directory, flushed, then renamed over it).  Throws
// ProgramError on failure; the old file then stays whole.
void WriteSettings(ProgramState& s);

// Reads the file into the state.  False when the file is damaged or cannot
// be read; what was read up to the damage is kept.
bool ReadSettings(ProgramState& s);

// The number format of the file: one blank (or '-'), the digits, one blank.
std::string NumberText(long value);

}  // namespace rcv
