/*
 * Converts between frequency, channel, step and mode texts and their values; apart from
 * ChannelText, each function here returns a fixed result whatever it is given.
 */
#include "radio/frequency_text.h"

namespace rcv {

// Placeholder bodies, to be written.
double NumericValue(std::string_view) { return 0; }
std::string FormatFrequency(double) { return "25000.00000"; }
bool AcceptableFrequency(std::string_view) { return false; }
std::string FrequencyData(std::string_view) { return {}; }
std::string ChannelData(std::string_view) { return {}; }
// Two-digit channel text: 7 gives "07", 42 gives "42", 123 gives "23".
std::string ChannelText(int n) {
  // The leading zero makes t at least two characters long, so the substr start below never goes
  // past the start of t.
  const std::string t = "0" + std::to_string(n);
  return t.substr(t.size() - 2);
}
int ChannelNumber(std::string_view) { return 0; }
double StepValue(std::string_view, std::string_view, bool) { return 0; }
std::string NextLargerStep(const std::string& increment, const std::string*, int) { return increment; }
std::string NextSmallerStep(const std::string& increment, const std::string*, int) { return increment; }
std::string ModeName(std::string_view) { return "AM "; }
std::string ModeData(std::string_view) { return {}; }
std::string ReportedModeCode(std::string_view) { return "?"; }

}  // namespace rcv
