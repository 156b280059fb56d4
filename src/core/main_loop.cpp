#include "core/main_loop.h"

#include "config/configuration_screen.h"
#include "core/errors.h"
#include "core/events.h"
#include "core/program_state.h"
#include "database/database.h"
#include "radio/identification.h"
#include "radio/memory_channels.h"
#include "radio/seek.h"
#include "radio/tuning.h"
#include "scan/scan_mode.h"

namespace rcv {
namespace {

// Scan codes of the extended keys the main screen knows.
constexpr char kUp = 72, kDown = 80, kRight = 77, kLeft = 75, kPgUp = 73, kPgDn = 81;

std::string UpperCase(std::string key) {
  if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z') key[0] = static_cast<char>(key[0] - 32);
  return key;
}

}  // namespace

void DispatchKey(ProgramState& s, const std::string& key) {
  if (key.size() == 2) {
    switch (key[1]) {
      case kUp: FreqUp(s); break;
      case kDown: FreqDown(s); break;
      case kRight: IncrUp(s); break;
      case kLeft: IncrDown(s); break;
      case kPgUp: ChannelUp(s); break;
      case kPgDn: ChannelDown(s); break;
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
    case ']': SeekUp(s); break;
    case '[': SeekDown(s); break;
    case 'S': ScanMode(s); break;
    case 'G': DatabaseGet(s); break;
    case 'E': DatabaseEdit(s); break;
    case 'P': ConfigurationScreen(s); break;
    case 27: OrderlyExit(s);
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
  if (now >= s.LastKeyTime + 1.0) {
    IdentifyFrequency(s, s.Frequency);
    s.LastKeyTime = now + 3600.0;
  }

  if (key.empty()) return s.LookaheadKey.empty();
  s.LastKeyTime = s.io.Now();
  DispatchKey(s, UpperCase(key));
  return false;
}

void MainLoopPause(ProgramState& s) { WaitUntil(s, s.LastKeyTime + 1.0); }

void MainLoop(ProgramState& s) {
  for (;;) {
    // The loop has nothing to poll for between events: it sleeps until a
    // key, the receiver, or the identification timer wakes it.
    if (MainLoopTurn(s)) MainLoopPause(s);
  }
}

}  // namespace rcv
