// One-key questions and the wait for any key.
#pragma once

#include <string>

namespace rcv {

struct ProgramState;

// Waits for one of `allowed` (upper case), Enter or Esc; Enter and Esc give
// `default_choice`, Esc also sets EscapePressed.
std::string ReadChoiceKey(ProgramState& s, const std::string& allowed,
                          const std::string& default_choice);
// Returns after any key (discarded).
void WaitForKey(ProgramState& s);

}  // namespace rcv
