// "LOCKED OUT" beside the frequency and the channel while a seek or a scan
// would pass them by: in the blank beside the SQUELCH field and beside the
// CHANNEL field.  Nothing is written while nothing is or was locked out.
#pragma once

namespace rcv {

struct ProgramState;

void RefreshFrequencyLockMark(ProgramState& s);
void RefreshChannelLockMark(ProgramState& s);

}  // namespace rcv
