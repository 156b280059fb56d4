// Running a command line through the system shell.
#pragma once

#include <functional>
#include <string>

namespace rcv {

// Runs `line` with /bin/sh -c, `argument` as its "$1" (and "rcvdesk" as its
// "$0", the name the shell's own messages give), and waits for it to end,
// ignoring SIGINT and SIGQUIT meanwhile as system() does.  Returns the exit
// status, or 128 plus the signal number that ended the shell.  Throws
// ProgramError when the shell cannot be started.  `await`, when given,
// waits instead of blocking: it is handed a descriptor that becomes
// readable once the shell has ended, and returns when it has.
int RunShellCommand(const std::string& line, const std::string& argument,
                    const std::function<void(int)>& await = {});

// Whether the shell would find `name` as a program: with a "/" the file
// itself, else the first of that name along PATH ("/bin:/usr/bin" when
// PATH is not set); it must be a regular file we may execute.
bool ProgramOnPath(const std::string& name);

}  // namespace rcv
