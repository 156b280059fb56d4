#pragma once

namespace rcv {

struct ProgramState;

// Start-up in its fixed order, ending in the main loop; never returns.
[[noreturn]] void Startup(ProgramState& s);

// Runs the whole program on `s` and returns its exit status: the orderly
// exit, or a fatal error.  Quit requests lead to the orderly exit.
int RunProgram(ProgramState& s);

}  // namespace rcv
