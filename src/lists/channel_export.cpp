#include "lists/channel_export.h"

#include "core/lockouts.h"
#include "core/settings_file.h"
#include "library/cp437_text.h"
#include "lists/chirp_csv.h"
#include "lists/list_entry.h"
#include "platform/detached_platform.h"
#include "platform/files.h"

namespace rcv {

std::string ChannelsAsChirpCsv(const std::array<ChannelRecord, kLastChannel + 1>& table,
                               const std::set<int>& locked) {
  std::string csv = std::string(kChirpHeader) + "\r\n";
  for (int n = kFirstChannel; n <= kLastChannel; ++n) {
    const ChannelRecord& channel = table[static_cast<std::size_t>(n)];
    if (IsEmptyChannel(channel)) continue;
    const auto hz = HzFromText(channel.Freq, 1e6);
    if (!hz) continue;  // the no-frequency text of a cleared channel
    const std::string description(TrimBlanks(Utf8FromCp437(channel.Description)));
    csv += ChirpRow(n, *hz, channel.Mode, description, locked.count(n) > 0);
  }
  return csv;
}

int ExportChannels(std::string& out, std::string& err) {
  const std::string name = kSettingsFileName;
  std::string problem;
  if (!PathExists(name)) {
    problem = "No such file or directory";
  } else {
    // Opened once first for the system's reason, should it fail.
    FileReader probe;
    problem = Utf8FromCp437(probe.Open(name));
  }
  // The state is on a platform with nothing attached: reading the settings
  // reaches no port and no terminal.
  DetachedPlatform nothing_attached;
  ProgramState s(nothing_attached);
  if (problem.empty() && !ReadSettings(s)) problem = "damaged, cannot be read to the end";
  if (!problem.empty()) {
    err += "rcvdesk: " + name + ": " + problem + "\n";
    return 1;
  }
  // The same lock-outs the scans skip; the reason comes for the screen, in
  // code page 437, and goes out in UTF-8.
  const std::set<int> locked = LockedChannels(ReadLockOutFile(kLockOutFileName, problem));
  if (!problem.empty()) {
    err += std::string("rcvdesk: ") + kLockOutFileName + ": " + Utf8FromCp437(problem) +
           "; no channel marked to skip\n";
  }
  out += ChannelsAsChirpCsv(s.ChannelTable, locked);
  return 0;
}

}  // namespace rcv
