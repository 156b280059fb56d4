// A receiver that echoes through its interface but answers nothing (most
// likely switched off): after a few unanswered commands in a row, row 17
// says so, until the receiver is heard again.
#pragma once

namespace rcv {

struct ProgramState;

// A command that waited for an answer in vain.
void NoteUnanswered(ProgramState& s);
// A frame from the receiver: it is there.
void NoteAnswer(ProgramState& s);
// Row 17 was blanked or taken over by someone else: the notice is no longer
// standing there.
void ForgetSilenceNotice(ProgramState& s);

}  // namespace rcv
