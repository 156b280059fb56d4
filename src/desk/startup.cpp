#include "desk/startup.h"

#include <exception>
#include <new>

#include "config/configuration_screen.h"
#include "core/errors.h"
#include "core/program_state.h"
#include "core/settings_file.h"
#include "core/squelch.h"
#include "desk/main_loop.h"
#include "library/text_utils.h"
#include "link/serial_port.h"
#include "platform/files.h"
#include "radio/tuning.h"
#include "scan/lockout_keys.h"
#include "screen/key_prompts.h"
#include "screen/layout.h"

namespace rcv {

// The settings file is there but cannot be read: why, and that it stays.
void ReportUnreadableSettingsFile(ProgramState& s) {
  s.io.WriteLines(std::string(kSettingsFileName) + ": " + s.SettingsUnread +
                  "\n"
                  "It is kept as it is: this run starts from the defaults and does not save.\n"
                  "Press any key to continue...");
  WaitForKey(s);
  s.io.NewLine();
}

void ReportBadSettingsFile(ProgramState& s) {
  s.io.WriteLines(std::string("File named '") + kSettingsFileName +
                  "' is no good.  You may wish to delete it so\n"
                  "that it can be recreated properly.\n"
                  "Press any key to continue...");
  WaitForKey(s);
  s.io.NewLine();
}

void Startup(ProgramState& s) {
  // Saves that a crash interrupted left their temporary files behind.
  RemoveStaleTemporaries(kSettingsFileName);
  // The state was built with its defaults (step 1).  Only a file that is
  // not there at all is created (also where a link to be followed points):
  // one that is there but cannot be read is reported, never replaced by
  // the defaults.
  if (!PathExists(LinkTarget(kSettingsFileName))) WriteSettings(s);
  LoadFieldTable(s);
  LoadIncrementPresets(s);
  if (!ReadSettings(s)) {
    if (s.SettingsUnread.empty()) {
      ReportBadSettingsFile(s);
    } else {
      ReportUnreadableSettingsFile(s);
    }
  }
  s.SettingsLoaded = true;
  ReadLockOuts(s);
  s.io.ClearScreen();
  if (!OpenPort(s)) {
    // The screen is still blank: the configuration screen needs the main
    // screen's frame around it.  It is left only once the port is open.
    DrawMainFrame(s);
    ConfigurationScreen(s);
  }
  LocateSquelchPort(s);
  FreqRead(s);
  ModeRead(s);
  DrawMainScreen(s);
  ShowLockOutFileProblem(s);
  if (s.Remote) s.Remote->Start(s);
  MainLoop(s);
}

int RunWithExits(ProgramState& s, void (*body)(ProgramState&)) {
  try {
    try {
      body(s);
    } catch (const QuitRequest&) {
      OrderlyExit(s);
    }
  } catch (const ProgramEnd& end) {
    return end.status;
  } catch (const ProgramError& error) {
    return FatalError(s, error);
  }
  return 0;  // the bodies never return
}

int RunWithFaultReport(ProgramState& s, void (*body)(ProgramState&)) {
  try {
    return RunWithExits(s, body);
  } catch (const std::bad_alloc&) {
    return FatalError(s, ProgramError{7});  // Out of memory
  } catch (const std::exception& fault) {
    // A fault of our own: the report names it, for the bug report.
    return FatalError(s, ProgramError{5}, fault.what());
  }
}

int RunProgram(ProgramState& s) { return RunWithFaultReport(s, Startup); }

}  // namespace rcv
