#include "core/settings_file.h"

#include "core/program_state.h"

namespace rcv {

// Placeholder bodies, to be written.
std::string NumberText(long value) {
  return (value < 0 ? "-" : " ") + std::to_string(value < 0 ? -value : value) + " ";
}
void WriteSettings(ProgramState&) {}
void ReadSettings(ProgramState&) {}

}  // namespace rcv
