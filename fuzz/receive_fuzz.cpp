// Any bytes arriving on the serial line, in any pieces, through the frame
// buffer and the reply parsing: the frame buffer keeps to its bound, and
// Frequency and Mode stay well-formed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/program_state.h"
#include "link/reply_parsing.h"
#include "screen/layout.h"
#include "virtual_platform.h"

namespace {

bool WellFormedFrequency(const std::string& f) {
  if (f == rcv::kNoFrequency) return true;
  if (f.size() != 11 || f[4] != '.') return false;
  for (std::size_t i = 0; i < f.size(); ++i) {
    const char c = f[i];
    if (i != 4 && !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  rcv::VirtualPlatform io;
  rcv::ProgramState s(io);
  rcv::LoadFieldTable(s);
  rcv::LoadIncrementPresets(s);
  rcv::DrawMainScreen(s);
  // The first byte of each piece gives the length of the piece that follows,
  // so that frames can be cut anywhere.
  std::size_t at = 0;
  while (at < size) {
    const std::size_t piece = data[at++] % 64 + 1;
    const std::size_t n = piece < size - at ? piece : size - at;
    s.RxBuffer.append(reinterpret_cast<const char*>(data + at), n);
    at += n;
    rcv::ProcessReceived(s);
    if (!s.RxBuffer.empty()) std::abort();
    if (s.FrameBuffer.size() > rcv::kFrameBufferLimit) std::abort();
    if (!WellFormedFrequency(s.Frequency)) std::abort();
    if (s.Mode.size() > 1) std::abort();
  }
  return 0;
}
