// A notice on the question row of the main screen, read before going on.
#pragma once

#include <string>

namespace rcv {

struct ProgramState;

// Shows `text` on row 17 (cut to the row's width), waits for any key, and
// blanks row 17 again.
void ShowRowNotice(ProgramState& s, const std::string& text);
// The same for a file's or a program's name and what is said of it: a long
// name is shortened in the middle, so that what follows it shows.
void ShowNamedNotice(ProgramState& s, const std::string& name, const std::string& rest);

// Shows `text` on row 17, left of what scan mode shows there, without
// waiting and with the cursor left where it was: it stays until the next
// key is taken, when EndKeyNotice blanks it again.
void ShowKeyNotice(ProgramState& s, const std::string& text);
// Called by the key loops before they act on a key.
void EndKeyNotice(ProgramState& s);

// Shows `text` centred across row 17 (cut to the row's width), without
// waiting and with the cursor left where it was (an edit may be under
// way); "" blanks the row.
void ShowCentredNotice(ProgramState& s, const std::string& text);

}  // namespace rcv
