// Field display and the two line editors.
#pragma once

#include <string>

namespace rcv {

struct ProgramState;

// The 77-character title line.
extern const char kBanner[];

// Writes `text` at (row, column); the cursor ends behind it.
void WriteAt(ProgramState& s, int row, int column, const std::string& text);
// Writes `text` at (row, column) and puts the cursor back where it was, for
// a display in the middle of another operation (an edit, a question).
void WriteKeepingCursor(ProgramState& s, int row, int column, const std::string& text);

void DrawField(ProgramState& s, int n);
// The columns inside field n's frame; 0 for a field not in the table.
int FieldWidth(const ProgramState& s, int n);
void ShowValue(ProgramState& s, const std::string& text, int n);
void EditNumberField(ProgramState& s, std::string& value, int n);
void EditTextField(ProgramState& s, std::string& value, int n);
void EditNumber(ProgramState& s, std::string& value);
void EditText(ProgramState& s, std::string& value, int max_length);
std::string CenterText(const std::string& text, int width);
void ShowBanner(ProgramState& s);
void ClearWorkArea(ProgramState& s);

}  // namespace rcv
