#include "core/squelch.h"

#include "core/program_state.h"

namespace rcv {

void LocateSquelchPort(ProgramState& s) {
  const int n = s.LptNumber == "2" ? 2 : s.LptNumber == "3" ? 3 : 1;
  const std::uint16_t base = s.io.PrinterPortBase(n);
  s.SquelchDataPort = base;
  s.SquelchStatusPort = static_cast<std::uint16_t>(base + 1);
}

bool SquelchTest(ProgramState& s) {
  // No such printer port: nothing is written anywhere, and the squelch
  // reads as closed, as it does with no cable.
  if (s.SquelchDataPort == 0) return false;
  s.io.PortOut(s.SquelchDataPort, 0x00);
  const std::uint8_t s0 = s.io.PortIn(s.SquelchStatusPort);
  s.io.PortOut(s.SquelchDataPort, 0x01);
  const std::uint8_t s1 = s.io.PortIn(s.SquelchStatusPort);
  return s0 != s1;
}

}  // namespace rcv
