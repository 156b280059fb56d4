// The whole program on the virtual platform, with the receiver simulator on
// its serial line, in a scratch directory.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/program_state.h"
#include "core/squelch.h"
#include "desk/startup.h"
#include "link/serial_port.h"
#include "receiver.h"
#include "scratch_dir.h"
#include "screen/layout.h"
#include "sim_peer.h"
#include "virtual_platform.h"

namespace rcv::test {

class DeskTest : public ::testing::Test {
 protected:
  DeskTest() : peer(rx), s(io) { peer.Attach(io); }

  // Runs the program until it ends or the virtual clock reaches `until`;
  // returns the exit status, or -1 when it was still running.
  int RunUntil(double until) {
    io.stop_time = until;
    try {
      return RunProgram(s);
    } catch (const VirtualStop&) {
      return -1;
    }
  }

  // The frame bodies (between FE FE and FD) the program wrote, in order.
  std::vector<std::string> SentBodies() const {
    std::vector<std::string> bodies;
    const std::string& w = io.serial_written;
    std::size_t at = 0;
    while ((at = w.find("\xFE\xFE", at)) != std::string::npos) {
      const std::size_t end = w.find('\xFD', at);
      if (end == std::string::npos) break;
      bodies.push_back(w.substr(at + 2, end - at - 2));
      at = end + 1;
    }
    return bodies;
  }

  // The frequency (Hz, as sent: thousands digit 0) of every set-frequency
  // command sent, in order.
  std::vector<std::uint64_t> FrequenciesSent() const {
    std::vector<std::uint64_t> sent;
    for (const std::string& b : SentBodies()) {
      if (b.size() != 8 || b[2] != '\x00') continue;
      std::uint64_t hz = 0;
      for (int i = 7; i >= 3; --i) {
        const auto byte = static_cast<unsigned char>(b[static_cast<std::size_t>(i)]);
        hz = hz * 100 + (byte >> 4) * 10 + (byte & 0x0F);
      }
      sent.push_back(hz);
    }
    return sent;
  }

  ScratchDir dir;
  VirtualPlatform io;
  r7000::Receiver rx;
  SimPeer peer;
  ProgramState s;
};

// The body of a frame to the receiver: 08 E0, command, data.
inline std::string Body(int command, const std::vector<int>& data = {}) {
  std::string body{'\x08', '\xE0', static_cast<char>(command)};
  for (int b : data) body += static_cast<char>(b);
  return body;
}

using Bodies = std::vector<std::string>;

// The desk as start-up leaves it, without asking the receiver anything:
// tables loaded, the port open, the squelch port found, the main screen drawn.
class ConnectedDeskTest : public DeskTest {
 protected:
  ConnectedDeskTest() {
    LoadFieldTable(s);
    LoadIncrementPresets(s);
    OpenPort(s);
    LocateSquelchPort(s);
    DrawMainScreen(s);
  }

  // `length` cells of code page 437 from (row, column).
  std::string Cells(int row, int column, int length) const {
    return io.screen.Row(row).substr(static_cast<std::size_t>(column - 1),
                                     static_cast<std::size_t>(length));
  }
};

}  // namespace rcv::test
