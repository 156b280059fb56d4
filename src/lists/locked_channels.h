// The channels locked out in RCVDESK.SKP, for the Skip column of the
// export: one lock a line, a channel written "CH07", anything after the
// first blank a comment.
#pragma once

#include <set>
#include <string>
#include <string_view>

namespace rcv {

inline constexpr char kLockOutFileName[] = "RCVDESK.SKP";

// The channel numbers (1 to 99) the text locks out; frequency locks and
// lines not understood are no concern of the export.
std::set<int> LockedChannelsIn(std::string_view text);

}  // namespace rcv
