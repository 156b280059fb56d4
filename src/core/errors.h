// Error numbers, their messages, and the ways the program ends.
#pragma once

#include <optional>
#include <string>
#include <string_view>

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
// 'Program error # n ' and a line end first, then the message text, after
// the file's name when a file failed ("RCVDESK.DB: File not found").  Once
// the settings have been read they are saved first, unless it was their save
// that failed, so that no fault loses the run.  `fault` (an exception's
// text) follows the message in brackets.  Returns the exit status.
int FatalError(ProgramState& s, const ProgramError& error, std::string_view fault = {});

// Why a file operation failed, in words for the screen: the system's reason
// (in code page 437) when there is one, else the error number's message.
std::string FailureReason(const ProgramError& error);

// Why a save of the settings failed: the file and the system's reason
// ("RCVDESK.CFG not saved: No space left on device").
std::string SaveFailureText(const ProgramError& error);

// Why the settings were not saved at the exit: the file's name, and what
// follows it on row 17 and, with the reason in full, on the terminal.
struct NotSaved {
  std::string name;
  std::string on_row;       // " not saved: No space left on device"
  std::string on_terminal;  // the same, or with more words than row 17 has room for
};

// Saves the settings once they have been read (a quit at the damaged-file
// message keeps that file).  Nothing when saved, else why not: the save
// failed, or the file could not be read at start-up and is kept as it is.
std::optional<NotSaved> SaveSettingsForExit(ProgramState& s);

// Closes the serial port if it is open.
void ClosePort(ProgramState& s);

// Closes the port, clears the screen and ends with `status`; `last_words`
// stay for the terminal once it is restored.  Throws ProgramEnd.
[[noreturn]] void EndProgram(ProgramState& s, int status, const std::string& last_words = "");

// A quit request (Ctrl-C, SIGTERM, SIGHUP): save the settings and end.  A
// failed save is not asked about: the program ends with status 1 and the
// reason for the terminal.
[[noreturn]] void OrderlyExit(ProgramState& s);

}  // namespace rcv
