#include "radio/tuning.h"

#include <string>
#include <string_view>

#include "core/program_state.h"
#include "library/frequency_text.h"
#include "link/civ_exchange.h"
#include "screen/field_editing.h"
#include "screen/layout.h"
#include "screen/refresh.h"
#include "screen/row_notice.h"

namespace rcv {
namespace {

constexpr int kSetFrequency = 0x00;
constexpr int kSetMode = 0x01;
constexpr int kReadFrequency = 0x03;
constexpr int kReadMode = 0x04;
constexpr double kAnswerTimeout = 1.0;

// What a typed value outside its range brings on row 17, as the prompts
// give the ranges.
constexpr char kFrequencyRange[] = "25.0000 to 1999.0000 MHz";
constexpr char kStepRange[] = ".1 to 9999.9 kHz";

// A tuning step that moves the frequency and that its field can hold.
bool AcceptableStep(std::string_view text) {
  const double khz = NumericValue(text);
  return khz > 0 && khz <= 9999.9;
}

// Lets the user edit a copy of `target` in field n; stores it unless Esc,
// or unless `acceptable` refuses it: then row 17 gives the `range` until
// the next key.
bool EditSetting(ProgramState& s, std::string& target, int n, bool (*acceptable)(std::string_view),
                 const char* range) {
  std::string working = target;
  EditNumberField(s, working, n);
  if (s.EscapePressed || !acceptable(working)) {
    // The field shows the value in force again, not the digits typed.
    ShowValue(s, target, n);
    if (!s.EscapePressed) ShowKeyNotice(s, range);
    return false;
  }
  target = working;
  return true;
}

void SetIncrement(ProgramState& s, const std::string& increment) {
  if (increment == s.Increment) return;
  s.Increment = increment;
  RefreshIncrement(s);
}

}  // namespace

void SendFrequency(ProgramState& s, const std::string& text) {
  if (!AcceptableFrequency(text)) return;
  SendCommand(s, kSetFrequency, FrequencyData(text));
  // Only the receiver's report, parsed during the wait, changes Frequency.
  FreqRead(s);
  RefreshFrequency(s);
}

void FreqRead(ProgramState& s) {
  SendCommand(s, kReadFrequency, "");
  WaitAnswer(s, kAnswerTimeout);
}

void ModeRead(ProgramState& s) {
  SendCommand(s, kReadMode, "");
  WaitAnswer(s, kAnswerTimeout);
}

void FreqSet(ProgramState& s) {
  std::string working = s.Frequency;
  EditNumberField(s, working, kFrequencyField);
  // The field always shows what the receiver is tuned to: digits typed and
  // then cancelled, or refused below, must not stay standing there.
  if (s.EscapePressed) {
    ShowValue(s, s.Frequency, kFrequencyField);
    return;
  }
  FreqSetTo(s, working);
  // A typed frequency that went nowhere: the user learns why.
  if (!AcceptableFrequency(working)) ShowKeyNotice(s, kFrequencyRange);
}

void FreqSetTo(ProgramState& s, const std::string& text) {
  // A receiver without a frequency (blank channel) gets FM with the first
  // typed frequency; the mode is shown but not sent.
  if (s.Frequency == kNoFrequency) {
    s.Mode = 'M';  // one character (assigning a literal trips a GCC 12 -Wrestrict false alarm)
    RefreshMode(s);
  }
  SendFrequency(s, text);
  if (!AcceptableFrequency(text)) RefreshFrequency(s);
}

void FreqUp(ProgramState& s) {
  SendFrequency(s, FormatFrequency(StepValue(s.Frequency, s.Increment, true)));
}

void FreqDown(ProgramState& s) {
  SendFrequency(s, FormatFrequency(StepValue(s.Frequency, s.Increment, false)));
}

void IncrSet(ProgramState& s) {
  if (EditSetting(s, s.Increment, kIncrementField, AcceptableStep, kStepRange)) {
    RefreshIncrement(s);
  }
}

void IncrUp(ProgramState& s) {
  SetIncrement(s, NextLargerStep(s.Increment, s.IncrementPresets.data(), s.PresetCount));
}

void IncrDown(ProgramState& s) {
  SetIncrement(s, NextSmallerStep(s.Increment, s.IncrementPresets.data(), s.PresetCount));
}

void ModeSet(ProgramState& s, const std::string& code) {
  SendCommand(s, kSetMode, ModeData(code));
  // Shown at once; a later report from the receiver overwrites it.
  s.Mode = code;
  RefreshMode(s);
}

void UpperLimitSet(ProgramState& s) {
  if (EditSetting(s, s.UpperLimit, kUpperLimitField, AcceptableFrequency, kFrequencyRange)) {
    RefreshUpperLimit(s);
  }
}

void LowerLimitSet(ProgramState& s) {
  if (EditSetting(s, s.LowerLimit, kLowerLimitField, AcceptableFrequency, kFrequencyRange)) {
    RefreshLowerLimit(s);
  }
}

}  // namespace rcv
