// Error numbers, their messages, and the ways the program ends.
#pragma once

#include <string>

#include "platform/platform.h"

namespace rcv {

struct ProgramState;

// Ctrl-C, SIGTERM or SIGHUP: leave through the orderly exit.
struct QuitRequest {};
// The program ends with this exit status (thrown by the orderly exit and by
// the fatal error path, caught by RunProgram).
struct ProgramEnd {
  int status;
};

// The standard message text of an error number ("Device I/O error" for 57).
std::string ErrorMessage(int number);

// Error 57 (a serial line error) while the program-wide handler is in force
// is carried on from by repeating the failed transfer.
bool RepeatsTransfer(const ProgramState& s, int number);

// A failure nobody carried on from: with the program-wide handler in force,
// 'Program error # n ' and a line end first, then the message text.  Ends the
// program without saving anything; returns the exit status.
int FatalError(ProgramState& s, int number);

// Esc in the main loop, or a quit request: save the settings (once they
// have been read: a quit at the damaged-file message keeps that file),
// close the port, clear the screen, end.  Throws ProgramEnd{0}.
[[noreturn]] void OrderlyExit(ProgramState& s);

}  // namespace rcv
