// gqrx's bookmarks.csv: a block of tags, then one bookmark a line,
// "Hz ; Name ; Modulation ; Bandwidth ; Tags".
#pragma once

#include <string>
#include <string_view>

#include "lists/list_entry.h"

namespace rcv {

// Whether `text` (without a byte-order mark) begins with gqrx's tag block
// or holds gqrx's bookmark header.
bool LooksLikeGqrxBookmarks(std::string_view text);

ListEntries ReadGqrxBookmarks(std::string_view text);

// The database's mode letter of a gqrx modulation, "" for none.
std::string LetterOfGqrxModulation(std::string_view modulation);

}  // namespace rcv
