#include "scan/scan_mode.h"

#include "core/program_state.h"

namespace rcv {

// Placeholder body, to be written.
void ScanMode(ProgramState&) {}

}  // namespace rcv
