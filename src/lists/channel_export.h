// `rcvdesk --export-channels`: the memory channels of RCVDESK.CFG as a
// CHIRP CSV list, for radio programmers and other receiver programs.
#pragma once

#include <array>
#include <set>
#include <string>

#include "core/program_state.h"

namespace rcv {

// CHIRP's header and one row for each of channels 1 to 99 that holds a
// frequency; the channels in `locked` are marked to be skipped in scans.
std::string ChannelsAsChirpCsv(const std::array<ChannelRecord, kLastChannel + 1>& table,
                               const std::set<int>& locked);

// Reads RCVDESK.CFG (and RCVDESK.SKP, when there is one) in the current
// directory as the program does at start-up, without writing either, and
// gives the CSV in `out`.  A missing or damaged settings file: one line on
// `err`, nothing in `out`, status 1.  Returns the exit status.
int ExportChannels(std::string& out, std::string& err);

}  // namespace rcv
