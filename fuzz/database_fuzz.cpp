// Any database file and any search text, through the whole database command
// with the simulated receiver on the line.  Input: one byte of choices, the
// search text up to the first line feed, then the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/program_state.h"
#include "core/squelch.h"
#include "database/database.h"
#include "desk/startup.h"
#include "fuzz_scratch.h"
#include "link/serial_port.h"
#include "receiver.h"
#include "screen/layout.h"
#include "sim_peer.h"
#include "virtual_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  rcv::fuzz::EnterScratchDirectory();
  const std::uint8_t choices = data[0];
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t lf = rest.find('\n');
  const std::string search = rest.substr(0, lf);
  const std::string file = lf == std::string::npos ? std::string() : rest.substr(lf + 1);
  rcv::fuzz::WriteFile("RCVDESK.DB", file.data(), file.size());

  rcv::VirtualPlatform io;
  r7000::Receiver rx;
  rcv::test::SimPeer peer(rx);
  peer.Attach(io);
  rcv::ProgramState s(io);
  s.Channel = std::to_string(choices % 100 + 1).substr(0, 2);
  rcv::LoadFieldTable(s);
  rcv::LoadIncrementPresets(s);
  rcv::OpenPort(s);
  rcv::LocateSquelchPort(s);
  rcv::DrawMainScreen(s);

  // The search text as typed (the editor takes any byte but its own keys),
  // Enter, the start channel as offered, and the answer to clearing.
  for (char c : search) {
    if (c != 3 && c != 8 && c != 13 && c != 27 && c != 0) io.Key(std::string(1, c));
  }
  io.Key("\r");
  io.Key("\r");
  io.Key((choices & 0x80) != 0 ? "Y" : "N");
  io.stop_time = 100000.0;
  try {
    rcv::RunWithExits(s, rcv::DatabaseGet);
  } catch (const rcv::VirtualStop&) {
  } catch (const rcv::VirtualIdle&) {
  }
  for (int n = 0; n <= 99; ++n) {
    const auto& r = s.ChannelTable[n];
    if (r.Freq.size() != 11 || r.Mode.size() != 1 || r.Description.size() != 80) std::abort();
  }
  return 0;
}
