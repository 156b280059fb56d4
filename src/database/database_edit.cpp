#include "core/program_state.h"
#include "database/database.h"
#include "screen/layout.h"

namespace rcv {

void DatabaseEdit(ProgramState& s) {
  s.io.ClearScreen();
  // The line goes to the shell as the user configured it: the editor may be
  // a command with options of its own.  Its outcome is the editor's to
  // report on the cleared screen.
  s.io.RunCommand(s.EditorName + " " + s.DatabaseName);
  DrawMainScreen(s);
}

}  // namespace rcv
