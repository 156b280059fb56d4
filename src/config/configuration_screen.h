#pragma once

namespace rcv {

struct ProgramState;

// The configuration screen: serial port, speed, printer port, database and
// editor names.  It returns only with the serial port open.
void ConfigurationScreen(ProgramState& s);

}  // namespace rcv
