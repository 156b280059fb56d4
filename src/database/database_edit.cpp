#include <string>

#include "core/errors.h"
#include "platform/files.h"
#include "core/program_state.h"
#include "database/database.h"
#include "library/cp437_text.h"
#include "library/text_utils.h"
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
  const std::string path = Utf8FromCp437(s.DatabaseName);
  // A name that is missing is fine: the editor makes the file.
  const std::string problem = EditableFileProblem(path);
  if (!problem.empty()) {
    ShowRowNotice(s, s.DatabaseName + ": " + problem);
    return;
  }
  s.io.ClearScreen();
  // The editor goes to the shell as the user configured it, a command with
  // options of its own perhaps; the database name is one word, blanks and
  // all.
  std::string failure;
  try {
    const int status = s.io.RunCommand(Utf8FromCp437(s.EditorName) + " " + ShellQuoted(path));
    if (status != 0) failure = Outcome(status);
  } catch (const ProgramError& error) {
    failure = "cannot be started, " + ErrorMessage(error.number);
  }
  DrawMainScreen(s);
  if (!failure.empty()) ShowRowNotice(s, s.EditorName + ": " + failure);
}

}  // namespace rcv
