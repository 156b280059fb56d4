#include "link/receiver_silence.h"

#include <cstdio>
#include <string>

#include "core/program_state.h"
#include "screen/row_notice.h"

namespace rcv {
namespace {

// Unanswered commands in a row before the notice: one may be lost to a
// collision, three are a receiver that is not there.
constexpr int kUnansweredBeforeNotice = 3;

std::string SilenceText(const ProgramState& s) {
  char address[3];
  std::snprintf(address, sizeof address, "%02X", static_cast<unsigned>(s.ReceiverAddress));
  return std::string("The receiver at address ") + address + " does not answer: is it switched on?";
}

}  // namespace

void NoteUnanswered(ProgramState& s) {
  if (s.UnansweredCommands < kUnansweredBeforeNotice) ++s.UnansweredCommands;
  if (s.UnansweredCommands < kUnansweredBeforeNotice || s.SilenceNoticeShown) return;
  ShowCentredNotice(s, SilenceText(s));
  s.SilenceNoticeShown = true;
}

void NoteAnswer(ProgramState& s) {
  s.UnansweredCommands = 0;
  if (!s.SilenceNoticeShown) return;
  ShowCentredNotice(s, "");
  s.SilenceNoticeShown = false;
}

void ForgetSilenceNotice(ProgramState& s) { s.SilenceNoticeShown = false; }

}  // namespace rcv
