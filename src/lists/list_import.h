// `rcvdesk --import FILE`: a frequency list of another program as lines for
// the frequency database.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lists/list_entry.h"

namespace rcv {

// The entries of a list in any of the formats known, told apart by content:
// CHIRP CSV, gqrx bookmarks or SDR++ frequency-manager JSON.  Nothing, with
// `problem` set, when the text is none of them or is damaged.
std::optional<ListEntries> ReadFrequencyList(std::string_view text, std::string& problem);

// Reads the file at `path` and gives its entries as database lines in
// `out`, and on `err` how many lie outside the receiver's range or were left
// out.  When the file cannot be read or is no list: one line on `err`
// naming it, nothing in `out`, and status 1.  Returns the exit status.
int ImportList(const std::string& path, std::string& out, std::string& err);

}  // namespace rcv
