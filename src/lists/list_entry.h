// One entry of a frequency list on its way into the database, and the
// database line it becomes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rcv {

struct ListEntry {
  std::int64_t hz = 0;
  std::string mode;         // the database's mode letter, or "" for none
  std::string description;  // UTF-8, one line
};

// What a list reader found: the entries in file order, and how many entries
// had no usable frequency and were left out.
struct ListEntries {
  std::vector<ListEntry> entries;
  int without_frequency = 0;
};

// The whole of a list file (a regular file of at most 64 MiB), or "" with
// `problem` saying why not.
std::string ReadListFile(const std::string& path, std::string& problem);

// A frequency as a list writes it, in units of `unit` Hz (1e6 for MHz, 1 for
// Hz), rounded to the hertz.  Nothing unless it is a plain decimal number
// above 0 and at most 1 THz, blanks around it allowed.
std::optional<std::int64_t> HzFromText(std::string_view text, double unit);
std::optional<std::int64_t> HzFromValue(double value, double unit);

// Whether the database's frequency rule takes the frequency: 25 to
// 1999.999999 MHz.
bool InReceiverRange(std::int64_t hz);

// A list's text as one line of UTF-8: text that is not UTF-8 is read as
// code page 437, control characters (line ends, tabs) become blanks, and
// blanks at both ends go.
std::string DescriptionText(std::string_view text);

// The text without blanks or tabs at either end.
std::string_view TrimBlanks(std::string_view text);

// Megahertz with six decimals: "146.520000".
std::string MhzText(std::int64_t hz);

// `first`, `separator` and `second`; only the one that is not empty when
// the other is.
std::string JoinedText(const std::string& first, std::string_view separator,
                       const std::string& second);

// "146.520000,N,Calling - Simplex" and CR LF.
std::string DatabaseLine(const ListEntry& entry);

}  // namespace rcv
