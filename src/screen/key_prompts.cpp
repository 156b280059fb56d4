#include "screen/key_prompts.h"

#include "core/events.h"
#include "core/program_state.h"
#include "platform/keys.h"

namespace rcv {

namespace {

constexpr char kEnter = 13;
constexpr char kEsc = 27;

// The answer to a one-key question, once a key has been taken.
std::string TakeChoice(ProgramState& s, const std::string& allowed,
                       const std::string& default_choice) {
  for (;;) {
    const std::string key = ReadKeyWaiting(s);
    // An extended key (zero byte and scan code) is never a choice: its scan
    // code must not pass for a letter (the Up arrow's 72 is an 'H').
    if (key.size() != 1) continue;
    const char c = UpperCaseLetter(key[0]);
    if (c == kEnter) return default_choice;
    if (c == kEsc) {
      s.EscapePressed = true;
      return default_choice;
    }
    if (c != '\0' && allowed.find(c) != std::string::npos) return std::string(1, c);
  }
}

}  // namespace

std::string ReadChoiceKey(ProgramState& s, const std::string& allowed,
                          const std::string& default_choice) {
  s.io.ShowCursor(true);
  s.EscapePressed = false;
  std::string choice = TakeChoice(s, allowed, default_choice);
  s.io.ShowCursor(false);
  return choice;
}

void WaitForKey(ProgramState& s) { ReadKeyWaiting(s); }

}  // namespace rcv
