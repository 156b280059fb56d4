#include "desk/main_loop.h"

#include <string>
#include <utility>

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

// The question on row 17 after a save that failed: in line with the other
// notices (from column 10) when it fits there, else from the frame, with
// room for the cursor after it; a long name is shortened so that the
// reason shows.  Returns the row's text and its column.
std::pair<std::string, int> NotSavedQuestion(const NotSaved& not_saved) {
  const std::string question = ".  Leave anyway (Y/N)? ";
  constexpr int kNoticeColumn = 10;
  constexpr int kFrameColumn = 2;
  constexpr int kLastColumn = 79;  // the cursor after the question stays inside the frame
  const auto room = [&](int column) {
    return static_cast<std::size_t>(kLastColumn - column) - question.size();
  };
  std::string text = NameAndRest(not_saved.name, not_saved.on_row, room(kNoticeColumn));
  if (text.ends_with(not_saved.on_row)) return {text + question, kNoticeColumn};
  text = NameAndRest(not_saved.name, not_saved.on_row, room(kFrameColumn));
  return {text + question, kFrameColumn};
}

// Esc: save and leave.  When the save fails, or the settings file could
// not be read and is kept, row 17 says why and asks whether to leave
// anyway: Y ends with status 1, any other key returns to the main screen,
// so that the user can make room, mend the permission or choose another
// directory and press Esc again.
void LeaveWithEsc(ProgramState& s) {
  const auto not_saved = SaveSettingsForExit(s);
  if (!not_saved) EndProgram(s, 0);
  const auto [row, column] = NotSavedQuestion(*not_saved);
  s.io.MoveCursor(kQuestionRow, 2);
  s.io.Write(std::string(78, ' '));
  s.io.MoveCursor(kQuestionRow, column);
  s.io.Write(row);
  s.io.ShowCursor(true);
  const std::string key = ReadKeyWaiting(s);
  s.io.ShowCursor(false);
  if (key.size() == 1 && UpperCaseLetter(key[0]) == 'Y') {
    EndProgram(s, 1, not_saved->name + not_saved->on_terminal + '\n');
  }
  s.io.MoveCursor(kQuestionRow, 2);
  s.io.Write(std::string(78, ' '));
}

}  // namespace

void DispatchKey(ProgramState& s, const std::string& key) {
  // A notice of the last key's stands until this one.
  EndKeyNotice(s);
  if (IsExtendedKey(key)) {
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
  // A set from a remote client is an operation like a key's, and the
  // identification follows it the same way.
  if (RemoteSetWaiting(s)) {
    s.LastActivityTime = s.io.Now();
    RunRemoteSets(s);
    return false;
  }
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
