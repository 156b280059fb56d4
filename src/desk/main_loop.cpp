#include "desk/main_loop.h"

#include "config/configuration_screen.h"
#include "core/errors.h"
#include "core/events.h"
#include "core/program_state.h"
#include "database/database.h"
#include "library/text_utils.h"
#include "platform/keys.h"
#include "radio/identification.h"
#include "radio/memory_channels.h"
#include "radio/seek.h"
#include "radio/tuning.h"
#include "scan/lockout_keys.h"
#include "scan/scan_mode.h"
#include "screen/layout.h"
#include "screen/row_notice.h"

namespace rcv {

namespace {

// Esc: save and leave.  When the save fails, or the settings file could
// not be read and is kept, row 17 says why and asks whether to leave
// anyway: Y ends with status 1, any other key returns to the main screen,
// so that the user can make room, mend the permission or choose another
// directory and press Esc again.
void LeaveWithEsc(ProgramState& s) {
  if (const auto not_saved = SaveSettingsForExit(s)) {
    const std::string question = ".  Leave anyway (Y/N)? ";
    // A long name is shortened, so that the reason shows.
    const std::string row =
        NameAndRest(not_saved->name, not_saved->on_row, 77 - question.size()) + question;
    s.io.MoveCursor(kQuestionRow, 2);
    s.io.Write(row + std::string(78 - row.size(), ' '));
    s.io.MoveCursor(kQuestionRow, 2 + static_cast<int>(row.size()));
    s.io.ShowCursor(true);
    const std::string key = ReadKeyWaiting(s);
    s.io.ShowCursor(false);
    if (key.size() == 1 && UpperCaseLetter(key[0]) == 'Y') {
      EndProgram(s, 1, not_saved->name + not_saved->on_terminal + '\n');
    }
    s.io.MoveCursor(kQuestionRow, 2);
    s.io.Write(std::string(78, ' '));
    return;
  }
  EndProgram(s, 0);
}

}  // namespace

void DispatchKey(ProgramState& s, const std::string& key) {
  // A notice of the last key's stands until this one.
  EndKeyNotice(s);
  if (key.size() == 2) {
    switch (key[1]) {
      case kScanUp: FreqUp(s); break;
      case kScanDown: FreqDown(s); break;
      case kScanRight: IncrUp(s); break;
      case kScanLeft: IncrDown(s); break;
      case kScanPgUp: ChannelUp(s); break;
      case kScanPgDn: ChannelDown(s); break;
      default: break;
    }
    return;
  }
  if (key.size() != 1) return;
  switch (key[0]) {
    case '1':
    case '2':
    case '3':
    case '4': ModeSet(s, key); break;
    case 'F': FreqSet(s); break;
    case 'I': IncrSet(s); break;
    case 'R': ChannelRead(s); break;
    case 'W': ChannelWrite(s); break;
    case 'C': ClearChannel(s); break;
    case 'B': ToggleFrequencyLockOut(s); break;
    case ']': SeekUp(s); break;
    case '[': SeekDown(s); break;
    case 'S': ScanMode(s); break;
    case 'G': DatabaseGet(s); break;
    case 'E': DatabaseEdit(s); break;
    case 'P': ConfigurationScreen(s); break;
    case 27: LeaveWithEsc(s); break;
    default: break;  // every other key does nothing
  }
}

bool MainLoopTurn(ProgramState& s) {
  std::string key;
  if (s.LookaheadKey.empty()) {
    key = ReadKeyNoWait(s);
    s.LookaheadKey = ReadKeyNoWait(s);
  } else {
    // Whatever piled up while the last operation ran is dropped, so that
    // auto-repeat cannot build a backlog.
    while (!ReadKeyNoWait(s).empty()) {
    }
    key = std::move(s.LookaheadKey);
    s.LookaheadKey.clear();
  }

  const double now = s.io.Now();
  if (now >= s.LastActivityTime + 1.0) {
    IdentifyFrequency(s, s.Frequency);
    s.LastActivityTime = now + 3600.0;
  }

  if (key.empty()) return s.LookaheadKey.empty();
  s.LastActivityTime = s.io.Now();
  DispatchKey(s, UpperCaseKey(key));
  return false;
}

void MainLoopPause(ProgramState& s) { WaitUntil(s, s.LastActivityTime + 1.0); }

void MainLoop(ProgramState& s) {
  for (;;) {
    // The loop has nothing to poll for between events: it sleeps until a
    // key, the receiver, or the identification timer wakes it.
    if (MainLoopTurn(s)) MainLoopPause(s);
  }
}

}  // namespace rcv
