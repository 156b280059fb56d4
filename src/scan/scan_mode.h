// Scan mode: its own screen of keys for frequency and channel scans.
#pragma once

namespace rcv {

struct ProgramState;

void ScanMode(ProgramState& s);

}  // namespace rcv
