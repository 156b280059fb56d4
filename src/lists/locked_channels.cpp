/*
 * Collects channel numbers from lock-out text one line at a time, taking only the first
 * blank-separated word of each line.
 */
#include "lists/locked_channels.h"

#include <string>

#include "lists/list_entry.h"
#include "platform/files.h"

namespace rcv {

std::set<int> LockedChannelsIn(std::string_view text) {
  std::set<int> channels;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = line.substr(0, line.find_first_of(" \t"));
    // "CH7", "CH07", "ch42".
    if (line.size() < 3 || line.size() > 4) continue;
    if ((line[0] != 'C' && line[0] != 'c') || (line[1] != 'H' && line[1] != 'h')) continue;
    const std::string_view digits = line.substr(2);
    if (digits.find_first_not_of("0123456789") != std::string_view::npos) continue;
    const int channel = std::stoi(std::string(digits));
    if (channel >= 1 && channel <= 99) channels.insert(channel);
  }
  return channels;
}

std::set<int> ReadLockedChannels(const std::string& path, std::string& problem) {
  problem.clear();
  // A missing file is no problem: problem stays cleared and nothing is locked.
  if (!PathExists(path)) return {};
  const std::string text = ReadListFile(path, problem);
  if (!problem.empty()) return {};
  return LockedChannelsIn(text);
}

}  // namespace rcv
