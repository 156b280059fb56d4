// The frequency database: loading matching entries into memory channels,
// and editing the file with the user's editor.
#pragma once

namespace rcv {

struct ProgramState;

void DatabaseGet(ProgramState& s);
void DatabaseEdit(ProgramState& s);

}  // namespace rcv
