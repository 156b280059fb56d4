#include "core/program_state.h"
#include "database/database.h"
#include "library/cp437_text.h"
#include "screen/layout.h"

namespace rcv {

void DatabaseEdit(ProgramState& s) {
  s.io.ClearScreen();
  // The line goes to the shell as the user configured it: the editor may be
  // a command with options of its own.  The names go out in UTF-8, as the
  // file system and the shell spell them.  Its outcome is the editor's to
  // report on the cleared screen.
  s.io.RunCommand(Utf8FromCp437(s.EditorName) + " " + Utf8FromCp437(s.DatabaseName));
  DrawMainScreen(s);
}

}  // namespace rcv
