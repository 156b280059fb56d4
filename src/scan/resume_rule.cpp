#include "scan/resume_rule.h"

#include "core/squelch.h"
#include "screen/field_editing.h"
#include "screen/layout.h"
#include "screen/refresh.h"

namespace rcv {
namespace {

// At the right of the question row, beside the lock-out notices.
constexpr int kColumn = 60;
constexpr std::size_t kWidth = 19;

// How often the squelch is read while a watched pause lasts.
constexpr double kLookInterval = 0.1;
// Closed this long, a hang ends the pause; on a signal this long, Listen does.
constexpr double kHangShort = 2.0;
constexpr double kHangLong = 5.0;
constexpr double kListenLongest = 10.0;
// Readings of the virtual and the real clock land a hair either side.
constexpr double kSlack = 1e-6;

double HangTime(ResumeRule rule) { return rule == ResumeRule::kHang5 ? kHangLong : kHangShort; }

}  // namespace

ResumeRule NextResumeRule(ResumeRule rule) {
  switch (rule) {
    case ResumeRule::kOff: return ResumeRule::kHang2;
    case ResumeRule::kHang2: return ResumeRule::kHang5;
    case ResumeRule::kHang5: return ResumeRule::kListen10;
    case ResumeRule::kListen10: return ResumeRule::kOff;
  }
  return ResumeRule::kOff;
}

std::string ResumeRuleText(ResumeRule rule) {
  switch (rule) {
    case ResumeRule::kOff: return "";
    case ResumeRule::kHang2: return "Resume: Hang 2 s";
    case ResumeRule::kHang5: return "Resume: Hang 5 s";
    case ResumeRule::kListen10: return "Resume: Listen 10 s";
  }
  return "";
}

void ShowResumeRule(ProgramState& s) {
  std::string text = ResumeRuleText(s.Resume);
  text.insert(0, kWidth - text.size(), ' ');
  WriteKeepingCursor(s, kQuestionRow, kColumn, text);
}

void HideResumeRule(ProgramState& s) {
  WriteKeepingCursor(s, kQuestionRow, kColumn, std::string(kWidth, ' '));
}

void StartPause(ProgramState& s, PauseWatch& watch, bool on_signal) {
  watch.on_signal = on_signal;
  watch.since = s.io.Now();
  watch.closed_since = s.SquelchOpen ? -1 : watch.since;
  watch.next_look = watch.since + kLookInterval;
}

bool Watched(const ProgramState& s, const PauseWatch& watch) {
  return watch.on_signal && s.Resume != ResumeRule::kOff;
}

bool LookAtSquelch(ProgramState& s, PauseWatch& watch) {
  const double now = s.io.Now();
  watch.next_look = now + kLookInterval;
  const bool open = SquelchTest(s);
  if (open != s.SquelchOpen) {
    s.SquelchOpen = open;
    RefreshSquelch(s);
  }
  if (open) {
    watch.closed_since = -1;
  } else if (watch.closed_since < 0) {
    watch.closed_since = now;
  }
  if (watch.closed_since >= 0 && now - watch.closed_since >= HangTime(s.Resume) - kSlack) {
    return true;
  }
  return s.Resume == ResumeRule::kListen10 && now - watch.since >= kListenLongest - kSlack;
}

}  // namespace rcv
