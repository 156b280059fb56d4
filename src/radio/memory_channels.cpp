#include "radio/memory_channels.h"

#include "core/program_state.h"

namespace rcv {

// Placeholder bodies, to be written.
void ChannelSet(ProgramState&, const std::string&) {}
void ChannelUp(ProgramState&) {}
void ChannelDown(ProgramState&) {}
void ChannelRead(ProgramState&) {}
void ChannelWrite(ProgramState&) {}
void ClearChannel(ProgramState&) {}
void ChannelSeekUp(ProgramState&) {}
void ChannelSeekDown(ProgramState&) {}
void MemoryWrite(ProgramState&) {}

}  // namespace rcv
