// Running a command line through the system shell.
#pragma once

#include <string>

namespace rcv {

// Runs `line` with /bin/sh -c and waits for it to end, ignoring SIGINT and
// SIGQUIT meanwhile as system() does.  Returns the exit status, or 128 plus
// the signal number that ended the shell.  Throws ProgramError when the shell
// cannot be started.
int RunShellCommand(const std::string& line);

}  // namespace rcv
