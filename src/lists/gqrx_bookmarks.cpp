/*
 * Recognises and reads gqrx bookmark files. The text is split into lines and an optional tag block
 * at the top is passed over. Every later line that is neither empty nor a '#' comment is one
 * bookmark, whose ';'-separated fields give the frequency in Hz, the name, the modulation and the
 * tags. LooksLikeGqrxBookmarks inspects only the leading comment lines, so it decides without
 * reading any bookmark.
 */
#include "lists/gqrx_bookmarks.h"

#include <vector>

namespace rcv {

namespace {

// The lines of the text, without their LF or CR LF.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    // A final line without an LF is kept. Text that ends in an LF yields no empty last line,
    // because the loop stops once the rest is empty.
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The fields of a line split at ';', blanks around each removed.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  while (true) {
    // There is always at least one field, so fields[0] exists for any line: "146520000 ; Calling ;
    // Narrow FM" gives three.
    const std::size_t end = line.find(';');
    fields.push_back(TrimBlanks(line.substr(0, end)));
    if (end == std::string_view::npos) return fields;
    line.remove_prefix(end + 1);
  }
}

bool IsTagBlockStart(std::string_view line) {
  line = TrimBlanks(line);
  return line.substr(0, 1) == "#" && TrimBlanks(line.substr(1)).substr(0, 8) == "Tag name";
}

bool IsBookmarkHeader(std::string_view line) {
  line = TrimBlanks(line);
  if (line.substr(0, 1) != "#") return false;
  const auto fields = Fields(line.substr(1));
  return fields.size() >= 3 && fields[0] == "Frequency" && fields[1] == "Name" &&
         fields[2] == "Modulation";
}

struct ModePair {
  std::string_view gqrx;
  const char* letter;
};
constexpr ModePair kModes[] = {
    {"AM", "A"},           {"AM-Sync", "A"},    {"Narrow FM", "N"}, {"WFM (mono)", "M"},
    {"WFM (stereo)", "M"}, {"WFM (oirt)", "M"}, {"USB", "S"},       {"LSB", "S"},
    {"CW-L", "S"},         {"CW-U", "S"},
};

}  // namespace

bool LooksLikeGqrxBookmarks(std::string_view text) {
  const auto lines = Lines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (IsBookmarkHeader(lines[i])) return true;
    if (TrimBlanks(lines[i]).empty()) continue;
    // The tag block comes first, when there is one.
    if (IsTagBlockStart(lines[i])) return true;
    // The first line that is neither blank nor a comment ends the search, since bookmarks before
    // any header are not gqrx's.
    if (lines[i][0] != '#') return false;
  }
  return false;
}

ListEntries ReadGqrxBookmarks(std::string_view text) {
  const auto lines = Lines(text);
  std::size_t at = 0;
  while (at < lines.size() && TrimBlanks(lines[at]).empty()) ++at;
  if (at < lines.size() && IsTagBlockStart(lines[at])) {
    // The tags, up to the first empty line or the bookmarks' header.
    while (at < lines.size() && !TrimBlanks(lines[at]).empty() && !IsBookmarkHeader(lines[at])) {
      ++at;
    }
  }
  ListEntries list;
  for (; at < lines.size(); ++at) {
    const std::string_view line = TrimBlanks(lines[at]);
    if (line.empty() || line[0] == '#') continue;
    const auto fields = Fields(line);
    // gqrx writes hertz, hence the unit of 1.
    const auto hz = HzFromText(fields[0], 1);
    if (!hz) {
      ++list.without_frequency;
      continue;
    }
    ListEntry entry;
    entry.hz = *hz;
    entry.description = DescriptionText(fields.size() > 1 ? fields[1] : "");
    if (fields.size() > 2) entry.mode = LetterOfGqrxModulation(fields[2]);
    const std::string tags = fields.size() > 4 ? DescriptionText(fields[4]) : "";
    // The tags follow the name in brackets: the name "Calling" with the tags "Ham" gives "Calling
    // [Ham]".
    if (!tags.empty()) entry.description = JoinedText(entry.description, " ", "[" + tags + "]");
    list.entries.push_back(std::move(entry));
  }
  return list;
}

std::string LetterOfGqrxModulation(std::string_view modulation) {
  for (const ModePair& pair : kModes) {
    if (modulation == pair.gqrx) return pair.letter;
  }
  return "";
}

}  // namespace rcv
