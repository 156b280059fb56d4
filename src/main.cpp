// rcvdesk: operates an ICOM IC-R7000 receiver from the terminal.
#include <cstdio>
#include <string>

#include "core/program_state.h"
#include "desk/startup.h"
#include "platform/cp437.h"
#include "platform/linux_platform.h"

int main() {
  std::string last_words;
  int status = 1;
  {
    auto platform = rcv::StartLinuxPlatform();
    if (!platform) return 1;
    auto state = std::make_unique<rcv::ProgramState>(*platform);
    status = rcv::RunProgram(*state);
    last_words = state->LastWords;
  }
  // The terminal is restored now; a fatal error is repeated where it stays.
  if (!last_words.empty()) std::fputs(rcv::Cp437TextToUtf8(last_words).c_str(), stderr);
  return status;
}
