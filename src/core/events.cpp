/*
 * Every key poll and wait ends in ServiceEvents, which checks for a quit first, then runs the
 * receive handler, then gives the remote control its turn; prompts hold a PromptOpen so remote
 * sets are refused, while command loops carry waiting sets out between polls.
 */
#include "core/events.h"

#include "core/errors.h"
#include "core/program_state.h"

namespace rcv {

void ServiceEvents(ProgramState& s) {
  // Thrown before the receive handler runs, so a quit ends the wait without handling more serial
  // bytes.
  if (s.io.QuitRequested()) throw QuitRequest{};
  RunReceiveHandler(s);
  ServeRemote(s);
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
  PromptOpen prompt(s);
  for (;;) {
    std::string key = ReadKeyNoWait(s);
    if (!key.empty()) return key;
    WaitUntil(s, Platform::kNoDeadline);
  }
}

std::string ReadCommandKey(ProgramState& s) {
  return ReadCommandKeyUntil(s, Platform::kNoDeadline);
}

std::string ReadCommandKeyUntil(ProgramState& s, double deadline) {
  for (;;) {
    std::string key = ReadKeyNoWait(s);
    if (!key.empty()) return key;
    if (RemoteSetWaiting(s)) {
      RunRemoteSets(s);
      continue;
    }
    // A key or remote set is tried first, so even a past deadline returns a key already waiting.
    if (!(s.io.Now() < deadline)) return {};
    WaitUntil(s, deadline);
  }
}

void ServeRemote(ProgramState& s) {
  if (s.Remote) s.Remote->Serve(s);
}

bool RemoteSetWaiting(const ProgramState& s) { return s.Remote && s.Remote->SetWaiting(); }

void RunRemoteSets(ProgramState& s) {
  if (s.Remote) s.Remote->RunSets(s);
}

PromptOpen::PromptOpen(ProgramState& s) : s_(s) {
  // A count, not a flag: nested prompts keep sets refused until the outermost one ends.
  ++s_.PromptsOpen;
  // Sets already waiting are refused now, not held until the user is done.
  ServeRemote(s_);
}

PromptOpen::~PromptOpen() { --s_.PromptsOpen; }

}  // namespace rcv
