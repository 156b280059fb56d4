#include "core/events.h"

#include "core/errors.h"
#include "core/program_state.h"

namespace rcv {

void ServiceEvents(ProgramState& s) {
  if (s.io.QuitRequested()) throw QuitRequest{};
  RunReceiveHandler(s);
}

void RunReceiveHandler(ProgramState& s) {
  if (s.ReceiveHook != nullptr) s.ReceiveHook(s);
}

void ParseReceived(ProgramState& s) {
  if (s.ParseHook != nullptr) s.ParseHook(s);
}

std::string ReadKeyNoWait(ProgramState& s) {
  ServiceEvents(s);
  return s.io.ReadKey();
}

void WaitUntil(ProgramState& s, double deadline) {
  s.io.Wait(deadline);
  ServiceEvents(s);
}

void WaitForReceiver(ProgramState& s, double deadline) {
  s.io.WaitSerial(deadline);
  ServiceEvents(s);
}

std::string ReadKeyWaiting(ProgramState& s) {
  for (;;) {
    std::string key = ReadKeyNoWait(s);
    if (!key.empty()) return key;
    WaitUntil(s, Platform::kNoDeadline);
  }
}

}  // namespace rcv
