// Key B: lock out what is shown, or lift the lock; the file RCVDESK.SKP
// read at start-up and saved after every change; notices on row 17, until
// the next key.
#pragma once

namespace rcv {

struct ProgramState;

// Locks out the frequency shown, or, when it lies within reach of locks
// already, removes them.  Row 17 says which ("0145.500000 locked out",
// "Lock-out removed"), or why the change could not be saved.
void ToggleFrequencyLockOut(ProgramState& s);
// The same for the current memory channel (B in a channel scan).
void ToggleChannelLockOut(ProgramState& s);

// Reads RCVDESK.SKP, before the main screen is drawn; a file that cannot be
// read is remembered for the notice below, and not written over later.
void ReadLockOuts(ProgramState& s);
// On the main screen just drawn: why RCVDESK.SKP could not be read, if so.
void ShowLockOutFileProblem(ProgramState& s);

}  // namespace rcv
