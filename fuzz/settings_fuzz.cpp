// Any settings file: reading it never fails, and a save of what was read
// reads back to the same state, byte-identical on a second save.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "core/program_state.h"
#include "core/settings_file.h"
#include "fuzz_scratch.h"
#include "virtual_platform.h"

namespace {

std::string ReadFile(const char* name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

bool SameState(const rcv::ProgramState& a, const rcv::ProgramState& b) {
  if (a.ComPort != b.ComPort || a.BaudRate != b.BaudRate || a.LptNumber != b.LptNumber ||
      a.DatabaseName != b.DatabaseName || a.EditorName != b.EditorName ||
      a.UpperLimit != b.UpperLimit || a.LowerLimit != b.LowerLimit || a.Increment != b.Increment ||
      a.Channel != b.Channel || a.ScanDelay != b.ScanDelay) {
    return false;
  }
  for (int n = 1; n <= 99; ++n) {
    const auto& x = a.ChannelTable[n];
    const auto& y = b.ChannelTable[n];
    const bool x_empty = x.Freq[0] == ' ';
    if (x_empty != (y.Freq[0] == ' ')) return false;
    if (!x_empty && (x.Freq != y.Freq || x.Mode != y.Mode || x.Description != y.Description)) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  rcv::fuzz::EnterScratchDirectory();
  rcv::fuzz::WriteFile(rcv::kSettingsFileName, reinterpret_cast<const char*>(data), size);

  rcv::VirtualPlatform io;
  rcv::ProgramState first(io);
  rcv::ReadSettings(first);  // a damaged file keeps what was read before the damage
  rcv::WriteSettings(first);
  const std::string saved = ReadFile(rcv::kSettingsFileName);

  rcv::ProgramState second(io);
  if (!rcv::ReadSettings(second)) std::abort();  // what we saved reads as damaged
  if (!SameState(first, second)) std::abort();
  rcv::WriteSettings(second);
  if (ReadFile(rcv::kSettingsFileName) != saved) std::abort();
  return 0;
}
