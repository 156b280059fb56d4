#include "lists/locked_channels.h"

namespace rcv {

std::set<int> LockedChannelsIn(std::string_view text) {
  std::set<int> channels;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = line.substr(0, line.find_first_of(" \t"));
    if (line.size() != 4 || line.substr(0, 2) != "CH") continue;
    const char tens = line[2];
    const char units = line[3];
    if (tens < '0' || tens > '9' || units < '0' || units > '9') continue;
    const int channel = (tens - '0') * 10 + (units - '0');
    if (channel >= 1) channels.insert(channel);
  }
  return channels;
}

}  // namespace rcv
