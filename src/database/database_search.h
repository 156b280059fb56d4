// Searching the frequency database: the file streams past in blocks, and
// only the lines that may match are looked at closely.  Memory stays the
// same whatever the size of the file.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rcv {

// One entry of the database that matched.  The description (normalised
// UTF-8) lasts until the callback returns.
struct DatabaseEntry {
  double mhz = 0;
  std::string mode;              // blanks collapsed
  std::string_view description;  // as the line has it, commas and all
};

// The terms of a search string: normalised and case-folded, blanks
// collapsed, up to the first empty one; terms past the tenth are ignored.
std::vector<std::string> SearchTerms(const std::string& search);

// Bytes read from the file at a time.
inline constexpr std::size_t kDatabaseBlock = 64 * 1024;
// A line longer than this is judged on its first kLongestLine bytes.
inline constexpr std::size_t kLongestLine = 64 * 1024;

// Hands every entry of the file at `path` (spelled for the file system)
// whose description holds all of `terms` to `take`, in file order, and
// stops early when `take` returns false.  Returns "" or why the file could
// not be read ("No such file or directory", "not a regular file", ...).
using EntryTaker = std::function<bool(const DatabaseEntry&)>;
std::string SearchDatabase(const std::string& path, const std::vector<std::string>& terms,
                           const EntryTaker& take, std::size_t block = kDatabaseBlock);

}  // namespace rcv
