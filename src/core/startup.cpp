/*
 * Runs start-up in a fixed order and turns the exceptions that end a run into an exit status:
 * RunProgram passes Startup to RunWithExits, which maps ProgramEnd to its status and ProgramError
 * to the fatal-error path.
 */
#include "core/startup.h"

#include "core/errors.h"
#include "core/main_loop.h"
#include "core/program_state.h"
#include "core/settings_file.h"
#include "library/text_utils.h"
#include "link/serial_port.h"
#include "radio/tuning.h"
#include "scan/squelch.h"
#include "screen/layout.h"

namespace rcv {

void Startup(ProgramState& s) {
  // The state was built with its defaults (step 1).
  if (!FileExists(kSettingsFileName)) WriteSettings(s);
  LoadFieldTable(s);
  LoadIncrementPresets(s);
  ReadSettings(s);
  s.io.ClearScreen();
  OpenPort(s);
  LocateSquelchPort(s);
  // The port must be open first; the settings file's frequency and mode lines are skipped on
  // reading, so the receiver's own values are used.
  FreqRead(s);
  ModeRead(s);
  DrawMainScreen(s);
  MainLoop(s);
}

int RunWithExits(ProgramState& s, void (*body)(ProgramState&)) {
  try {
    // The nested try lets a ProgramEnd or ProgramError thrown by OrderlyExit reach the outer
    // handlers.
    try {
      body(s);
    } catch (const QuitRequest&) {
      OrderlyExit(s);
    }
  } catch (const ProgramEnd& end) {
    return end.status;
  } catch (const ProgramError& error) {
    return FatalError(s, error.number);
  }
  return 0;  // the bodies never return
}

int RunProgram(ProgramState& s) { return RunWithExits(s, Startup); }

}  // namespace rcv
