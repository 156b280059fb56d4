// SDR++'s frequency manager: an exported list, {"bookmarks": {name:
// {frequency, bandwidth, mode}}}, or the module's whole configuration with
// its lists under "lists".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lists/list_entry.h"

namespace rcv {

// The entries, in file order; nothing when the text is not JSON or is JSON
// of another shape (`problem` says which).
std::optional<ListEntries> ReadSdrppBookmarks(std::string_view text, std::string& problem);

// The database's mode letter of an SDR++ mode number, "" for none.
std::string LetterOfSdrppMode(long mode);

}  // namespace rcv
