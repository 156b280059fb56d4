#include <string>

#include "core/errors.h"
#include "core/events.h"
#include "core/program_state.h"
#include "database/database.h"
#include "library/text_utils.h"
#include "platform/files.h"
#include "screen/layout.h"
#include "screen/row_notice.h"

namespace rcv {
namespace {

// What became of a command that did not end well, for the user.
std::string Outcome(int status) {
  std::string what;
  if (status == 127) what = "command not found, ";
  if (status == 126) what = "command cannot be run, ";
  return what + "exit status " + std::to_string(status);
}

}  // namespace

void DatabaseEdit(ProgramState& s) {
  // With no editor the shell would run the database itself as a command.
  if (s.EditorName.find_first_not_of(' ') == std::string::npos) {
    ShowRowNotice(s, "No editor is set: choose one with P, then E");
    return;
  }
  std::string path = s.DatabaseName;
  // A name that is missing is fine: the editor makes the file.
  const std::string problem = EditableFileProblem(path);
  if (!problem.empty()) {
    ShowRowNotice(s, s.DatabaseName + ": " + problem);
    return;
  }
  // A name that begins with '-' would reach the editor as an option.
  if (!path.empty() && path[0] == '-') path = "./" + path;
  s.io.ClearScreen();
  // The editor goes to the shell as the user configured it, a command with
  // options of its own perhaps; the database name is one word, blanks and
  // all.
  std::string failure;
  try {
    // Remote clients are still answered while the editor runs; their sets
    // are refused.
    PromptOpen prompt(s);
    const int status = s.io.RunCommand(s.EditorName + " " + ShellQuoted(path),
                                       [&s] { ServeRemote(s); });
    if (status != 0) failure = Outcome(status);
  } catch (const ProgramError& error) {
    failure = "cannot be started, " + ErrorMessage(error.number);
  }
  DrawMainScreen(s);
  if (!failure.empty()) ShowRowNotice(s, s.EditorName + ": " + failure);
}

}  // namespace rcv
