// The log of what the seeks found: one line in RCVDESK.LOG for every seek
// that stops on a signal, when the user has created that file.
#pragma once

#include <string>

namespace rcv {

struct ProgramState;

inline constexpr char kSeekLogName[] = "RCVDESK.LOG";

// The line for a stop on `frequency` in mode `mode` at local time `when`:
// time, frequency text, mode name, then the number and description of the
// first memory channel holding that frequency, if any; ends with "\n".
std::string SeekLogLine(const ProgramState& s, const std::string& when,
                        const std::string& frequency, const std::string& mode);

// Appends the line for the current frequency and mode.  A log that cannot
// be written is reported once on row 17, without waiting, and left alone
// for the rest of the run.
void LogSeekStop(ProgramState& s);

}  // namespace rcv
