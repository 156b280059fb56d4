#pragma once

namespace rcv {

struct ProgramState;

// Start-up in its fixed order, ending in the main loop; never returns.
[[noreturn]] void Startup(ProgramState& s);

// Runs the whole program on `s` and returns its exit status: the orderly
// exit, or a fatal error.  Quit requests lead to the orderly exit.
int RunProgram(ProgramState& s);

// Runs `body` with the program's ways out in place: a quit request leads to
// the orderly exit, a program error to the fatal error report.  Returns the
// exit status.  Any other exception passes through, so that a fuzzer sees
// it.  (Tests use it to carry on with a program they paused.)
int RunWithExits(ProgramState& s, void (*body)(ProgramState&));

// RunWithExits, and a fault that is no program error (a failed allocation,
// a library call's exception) ends in the fatal error report as well, which
// names it.
int RunWithFaultReport(ProgramState& s, void (*body)(ProgramState&));

// Tells the user the settings file is damaged and waits for a key.
void ReportBadSettingsFile(ProgramState& s);

}  // namespace rcv
