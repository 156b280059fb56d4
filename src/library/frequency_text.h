// Fixed-layout texts for frequencies, tuning steps, channel numbers and
// modes, and the pure arithmetic on them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rcv {

// Value of the longest leading decimal number of the text, 0 when none.
double NumericValue(std::string_view text);
// 'dddd.dddddd' for 25 <= f < 1999 (truncated after 0.1 Hz is added);
// '25000.00000' from 1999.0 up.
std::string FormatFrequency(double mhz);
// The frequency text of a whole number of hertz ('0145.500000'), with no
// range rule: from 1999 MHz up too.
std::string FrequencyTextOf(std::uint64_t hertz);
// 25 <= floor(value) <= 1999.
bool AcceptableFrequency(std::string_view text);
// Five packed-BCD bytes, least significant first, thousands digit as 0.
std::string FrequencyData(std::string_view text);
// One packed-BCD byte of a two-digit channel number text.
std::string ChannelData(std::string_view text);
// The two-digit text of a channel number ("07", "42").
std::string ChannelText(int n);
// The number of a channel number text (rounded).
int ChannelNumber(std::string_view text);
// Frequency plus or minus one Increment, in MHz.
double StepValue(std::string_view frequency, std::string_view increment, bool up);
// The next larger or smaller preset for `increment`, or `increment` itself
// when no rule applies.  presets[1..count] ascend.
std::string NextLargerStep(const std::string& increment, const std::string* presets, int count);
std::string NextSmallerStep(const std::string& increment, const std::string* presets, int count);
// "AM ", "FM ", "FMn", "SSB", "---", "ERR".
std::string ModeName(std::string_view code);
// The set-mode data of a mode code (02; 05; 05 02; 05 00; or nothing).
std::string ModeData(std::string_view code);
// The mode code of reported mode data ("1".."4" or "?").
std::string ReportedModeCode(std::string_view data);

}  // namespace rcv
