#include "core/program_state.h"
#include "database/database.h"

namespace rcv {

// Placeholder body, to be written.
void DatabaseGet(ProgramState&) {}

}  // namespace rcv
