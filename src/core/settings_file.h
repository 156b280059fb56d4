// The settings file RCVDESK.CFG: configuration, tuning state and the
// program's copy of the memory channels, carried from one run to the next.
#pragma once

#include <string>

namespace rcv {

struct ProgramState;

// Replaces the file with the current state, crash-safely (see ReplaceFile).
// Throws ProgramError naming the file on failure; the old file then stays
// whole, except where it had to be rewritten in place.
void WriteSettings(ProgramState& s);

// Reads the file into the state.  False when the file is damaged or cannot
// be read; what was read up to the damage is kept.  A file that cannot be
// read at all leaves the reason in SettingsUnread.
bool ReadSettings(ProgramState& s);

// The number format of the file: one blank (or '-'), the digits, one blank.
std::string NumberText(long value);

}  // namespace rcv
