#pragma once

#include <string>

namespace rcv {

struct ProgramState;

// One turn of the main loop; true when it found nothing to do.
bool MainLoopTurn(ProgramState& s);
// Sleeps until a key, the receiver, or the next identification is due.
void MainLoopPause(ProgramState& s);
// The main loop: never returns (Esc leaves through the orderly exit).
[[noreturn]] void MainLoop(ProgramState& s);
// Runs the operation of one key (already upper-cased).
void DispatchKey(ProgramState& s, const std::string& key);

}  // namespace rcv
