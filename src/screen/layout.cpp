#include "screen/layout.h"

#include "core/program_state.h"

namespace rcv {

// Placeholder bodies, to be written.
void LoadFieldTable(ProgramState&) {}
void LoadIncrementPresets(ProgramState&) {}
void DrawDoubleBox(ProgramState&, int, int, int, int) {}
void DrawSingleBox(ProgramState&, int, int, int, int) {}
void DrawDoubleDivider(ProgramState&, int, int, int, int) {}
void DrawMainScreen(ProgramState& s) { s.io.ClearScreen(); }
void ShowMainHelp(ProgramState&) {}
void ShowScanHelp(ProgramState&) {}

}  // namespace rcv
