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

// The editor a fresh settings file names: a DOS editor that Linux lacks.
constexpr char kDefaultEditor[] = "EDLIN";

// The command line of the editor to run.  The default editor,
// when there is no such program, stands for the user's own: $VISUAL, then
// $EDITOR, then the system's choice.  The settings keep the name as set.
std::string EditorLine(const ProgramState& s) {
  if (s.EditorName != kDefaultEditor || s.io.CommandExists(kDefaultEditor)) {
    return s.EditorName;
  }
  for (const char* variable : {"VISUAL", "EDITOR"}) {
    const std::string editor = s.io.Environment(variable);
    if (!AllWhiteSpace(editor)) return editor;
  }
  for (const char* editor : {"sensible-editor", "editor"}) {
    if (s.io.CommandExists(editor)) return editor;
  }
  return "vi";
}

}  // namespace

void DatabaseEdit(ProgramState& s) {
  // With no editor the shell would run the database itself as a command.
  if (AllWhiteSpace(s.EditorName)) {
    ShowRowNotice(s, "No editor is set: choose one with P, then E");
    return;
  }
  std::string path = s.DatabaseName;
  // A name that is missing is fine: the editor makes the file.
  const std::string problem = EditableFileProblem(path);
  if (!problem.empty()) {
    ShowNamedNotice(s, s.DatabaseName, ": " + problem);
    return;
  }
  // A name that begins with '-' would reach the editor as an option.
  if (!path.empty() && path[0] == '-') path = "./" + path;
  const std::string editor = EditorLine(s);
  // A quote left open would take in what follows the editor's line.
  if (!ShellQuotesClosed(editor)) {
    ShowNamedNotice(s, editor, ": a quote is not closed");
    return;
  }
  s.io.ClearScreen();
  // The editor goes to the shell as the user configured it, a command with
  // options of its own perhaps.  The database name reaches it as the
  // shell's first parameter, one word that the shell never parses.
  std::string failure;
  try {
    // Remote clients are still answered while the editor runs; their sets
    // are refused.
    PromptOpen prompt(s);
    const int status = s.io.RunCommand(editor + " \"$1\"", path, [&s] { ServeRemote(s); });
    if (status != 0) failure = Outcome(status);
  } catch (const ProgramError& error) {
    failure = "cannot be started, " + ErrorMessage(error.number);
  }
  DrawMainScreen(s);
  if (!failure.empty()) ShowNamedNotice(s, editor, ": " + failure);
}

}  // namespace rcv
