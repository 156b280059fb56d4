#include "screen/key_prompts.h"

#include "core/program_state.h"

namespace rcv {

// Placeholder bodies, to be written.
std::string ReadChoiceKey(ProgramState&, const std::string&, const std::string& default_choice) {
  return default_choice;
}
void WaitForKey(ProgramState&) {}

}  // namespace rcv
