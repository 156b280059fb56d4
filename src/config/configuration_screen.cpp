#include "config/configuration_screen.h"

#include "core/events.h"
#include "core/program_state.h"

namespace rcv {

void ConfigurationScreen(ProgramState& s) {
  // The screen itself is still to come; until then a port that will not
  // open is simply tried again once a second (Ctrl-C leaves meanwhile).
  WaitUntil(s, s.io.Now() + 1.0);
}

}  // namespace rcv
