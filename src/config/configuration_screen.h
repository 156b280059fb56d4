#pragma once

namespace rcv {

struct ProgramState;

// The configuration screen: serial port, speed, printer port, database and
// editor names.
void ConfigurationScreen(ProgramState& s);

}  // namespace rcv
