#include "screen/field_editing.h"

#include "core/program_state.h"

namespace rcv {

// Placeholder bodies, to be written.
const char kBanner[] = "";
void DrawField(ProgramState&, int) {}
void ShowValue(ProgramState&, const std::string&, int) {}
void EditNumberField(ProgramState& s, std::string&, int) { s.EscapePressed = true; }
void EditTextField(ProgramState& s, std::string&, int) { s.EscapePressed = true; }
void EditNumber(ProgramState& s, std::string&) { s.EscapePressed = true; }
void EditText(ProgramState& s, std::string&, int) { s.EscapePressed = true; }
std::string CenterText(const std::string& text, int) { return text; }
void ShowBanner(ProgramState&) {}
void ClearWorkArea(ProgramState&) {}

}  // namespace rcv
