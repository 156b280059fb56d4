// The receiver's memory channels and the program's copy of them.
#pragma once

#include <string>

#include "radio/seek.h"

namespace rcv {

struct ProgramState;

// Selects channel `channel` (two digits) on the receiver, makes it current
// and reads its frequency and mode.
void ChannelSet(ProgramState& s, const std::string& channel);
void ChannelUp(ProgramState& s);
void ChannelDown(ProgramState& s);
void ChannelRead(ProgramState& s);
void ChannelWrite(ProgramState& s);
void ClearChannel(ProgramState& s);
// Steps through the filled channels that are not locked out until a key or
// the squelch stops it; true when the squelch did.  Only a scan's pacing's
// dwell applies: channels have no limits.
bool ChannelSeekUp(ProgramState& s, ScanPacing pacing = {});
bool ChannelSeekDown(ProgramState& s, ScanPacing pacing = {});
// The memory write: command 09, then up to 1.5 s for the answer.
void MemoryWrite(ProgramState& s);

}  // namespace rcv
