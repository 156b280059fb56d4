// Where the program waits.  Every poll of the keyboard or the serial line
// goes through these: they run the receive handler when serial bytes are
// waiting, turn a quit request into QuitRequest, and sleep in the platform's
// one wait instead of spinning.  The receive handler is the one the serial
// link installed in the state; before that there is nothing to receive.
#pragma once

#include <string>

namespace rcv {

struct ProgramState;

// Runs the receive handler if serial input is waiting; throws QuitRequest
// when a quit was requested.
void ServiceEvents(ProgramState& s);

// The installed receive handler, if any: reads waiting bytes and acts on
// them.
void RunReceiveHandler(ProgramState& s);
// Acts on the bytes already read, if a receive path is installed.
void ParseReceived(ProgramState& s);

// A key without waiting ("" when none), after servicing events.
std::string ReadKeyNoWait(ProgramState& s);

// Sleeps until a key or serial bytes arrive or the clock reaches
// `deadline`, then services events.
void WaitUntil(ProgramState& s, double deadline);

// Sleeps until serial bytes arrive or the clock reaches `deadline`, then
// services events.  Keys typed meanwhile stay waiting.
void WaitForReceiver(ProgramState& s, double deadline);

// Waits for one key (servicing the receiver meanwhile) and returns it: a
// prompt, during which remote sets are refused.
std::string ReadKeyWaiting(ProgramState& s);

// Waits for one key at a key loop that takes commands (the scan screen):
// remote sets are carried out meanwhile.
std::string ReadCommandKey(ProgramState& s);
// The same, giving up with "" once the clock reaches `deadline`.
std::string ReadCommandKeyUntil(ProgramState& s, double deadline);

// The remote control's share of the waits, when one is installed.
void ServeRemote(ProgramState& s);
// A remote set waits for the foreground.
bool RemoteSetWaiting(const ProgramState& s);
// Carries out the remote sets waiting.
void RunRemoteSets(ProgramState& s);

// While one lives, the user is being asked something (or the editor runs):
// remote sets are refused.
class PromptOpen {
 public:
  explicit PromptOpen(ProgramState& s);
  ~PromptOpen();
  PromptOpen(const PromptOpen&) = delete;
  PromptOpen& operator=(const PromptOpen&) = delete;

 private:
  ProgramState& s_;
};

}  // namespace rcv
