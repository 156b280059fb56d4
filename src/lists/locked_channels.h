// The channels locked out in RCVDESK.SKP, for the Skip column of the
// export: one lock a line, a channel written "CH07", anything after the
// first blank a comment.
#pragma once

#include <set>
#include <string>
#include <string_view>

namespace rcv {

// The channel numbers (1 to 99) the text locks out; frequency locks and
// lines not understood are no concern of the export.
std::set<int> LockedChannelsIn(std::string_view text);

// The same for the file `path`.  A missing file locks nothing and is no
// problem; one that cannot be read gives nothing and, in `problem`, the
// system's reason.
std::set<int> ReadLockedChannels(const std::string& path, std::string& problem);

}  // namespace rcv
