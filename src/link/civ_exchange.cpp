#include "link/civ_exchange.h"

#include "core/program_state.h"

namespace rcv {

// Placeholder bodies, to be written.
std::string CommandBody(int command, std::string_view data) {
  std::string body{static_cast<char>(kReceiverAddress), static_cast<char>(kControllerAddress),
                   static_cast<char>(command)};
  body += data;
  return body;
}
void SendCommand(ProgramState&, int, std::string_view) {}
bool WaitAck(ProgramState&, double) { return false; }
bool WaitAnswer(ProgramState&, double) { return false; }

}  // namespace rcv
