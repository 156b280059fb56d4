/*
 * Turns a list file into database lines. ReadListFile loads the file, ReadFrequencyList picks the
 * reader by content, and ImportList writes one line for each entry. While writing, it counts the
 * entries outside the receiver's range and those without a frequency, for the warnings on err.
 */
#include "lists/list_import.h"

#include "library/unicode_text.h"
#include "lists/chirp_csv.h"
#include "lists/gqrx_bookmarks.h"
#include "lists/sdrpp_bookmarks.h"

namespace rcv {

namespace {

std::string Plural(int count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::optional<ListEntries> ReadFrequencyList(std::string_view text, std::string& problem) {
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    text.remove_prefix(kByteOrderMark.size());
  }
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) {
    problem = "empty";
    return std::nullopt;
  }
  // The formats are tried in this order and the first match wins. A text starting with '{' goes to
  // the SDR++ reader even when it is not valid JSON, and that reader then reports the problem.
  if (text[first] == '{') return ReadSdrppBookmarks(text, problem);
  if (LooksLikeGqrxBookmarks(text)) return ReadGqrxBookmarks(text);
  if (LooksLikeChirpCsv(text)) return ReadChirpCsv(text, problem);
  problem = "not a CHIRP CSV, gqrx bookmarks or SDR++ frequency-manager list";
  return std::nullopt;
}

int ImportList(const std::string& path, std::string& out, std::string& err) {
  std::string problem;
  const std::string text = ReadListFile(path, problem);
  std::optional<ListEntries> list;
  if (problem.empty()) list = ReadFrequencyList(text, problem);
  if (!list) {
    err += "rcvdesk: " + path + ": " + problem + "\n";
    return 1;
  }
  int outside = 0;
  for (const ListEntry& entry : list->entries) {
    out += DatabaseLine(entry);
    // Entries outside the range are still written; they are only counted, and the status stays 0.
    if (!InReceiverRange(entry.hz)) ++outside;
  }
  if (outside > 0) {
    err += "rcvdesk: " + path + ": " + Plural(outside, "entry", "entries") +
           " outside 25 to 1999.999999 MHz\n";
  }
  if (list->without_frequency > 0) {
    err += "rcvdesk: " + path + ": " + Plural(list->without_frequency, "entry", "entries") +
           " without a frequency left out\n";
  }
  return 0;
}

}  // namespace rcv
