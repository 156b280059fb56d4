#include "library/frequency_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace rcv {
namespace {

// The text that no computed frequency of 1999 MHz or more gets past the
// acceptance rule with.
constexpr char kOutOfRange[] = "25000.00000";
constexpr double kHighestComputed = 1999.0;
constexpr int kLowestAccepted = 25;
constexpr int kHighestAccepted = 1999;

__extension__ typedef unsigned __int128 Wide;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// A whole number of hertz as 'dddd.dddddd'.
std::string FrequencyTextOf(std::uint64_t hz) {
  std::string digits = std::to_string(hz);
  if (digits.size() < 10) digits.insert(0, 10 - digits.size(), '0');
  return digits.substr(0, digits.size() - 6) + "." + digits.substr(digits.size() - 6);
}

namespace {

// floor(f * 10^7) for 0 <= f < 2048, exactly: the double's own binary value
// is scaled, so no decimal rounding happens on the way.
std::uint64_t TenthsOfHertz(double f) {
  int exponent = 0;
  const double fraction = std::frexp(f, &exponent);  // f = fraction * 2^exponent
  const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  const int shift = 53 - exponent;  // f = mantissa / 2^shift
  const Wide scaled = static_cast<Wide>(mantissa) * 10000000u;
  if (shift <= 0) return static_cast<std::uint64_t>(scaled << -shift);
  if (shift >= 128) return 0;
  return static_cast<std::uint64_t>(scaled >> shift);
}

// The nibble of a decimal digit; anything else counts as 0.
unsigned Nibble(char c) { return IsDigit(c) ? static_cast<unsigned>(c - '0') : 0u; }

char PackedByte(char high, char low) { return static_cast<char>(Nibble(high) << 4 | Nibble(low)); }

}  // namespace

double NumericValue(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const std::size_t start = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  std::size_t digits = i - start;
  if (i < text.size() && text[i] == '.') {
    const std::size_t point = i++;
    while (i < text.size() && IsDigit(text[i])) ++i;
    digits += i - point - 1;
  }
  if (digits == 0) return 0;
  // Digits and a point only: from_chars reads exactly the part found above.
  double value = 0;
  std::from_chars(text.data() + start, text.data() + i, value, std::chars_format::fixed);
  return negative ? -value : value;
}

std::string FormatFrequency(double mhz) {
  if (mhz >= kHighestComputed || std::isnan(mhz)) return kOutOfRange;
  if (mhz >= 0) {
    // Adding 0.1 Hz and cutting after the hertz digit, done on the exact
    // value of mhz: floor((floor(mhz * 10^7) + 1) / 10) hertz.
    return FrequencyTextOf((TenthsOfHertz(mhz) + 1) / 10);
  }
  // Below zero (a step down from the no-frequency text): a signed text that
  // the acceptance rule turns away.
  const double magnitude = std::min(-(mhz + 0.0000001), 9999.999999);
  if (magnitude <= 0) return FrequencyTextOf(0);
  std::string text(1, '-');  // appended to: a literal before a string trips GCC 12's -Wrestrict
  text += FrequencyTextOf(static_cast<std::uint64_t>(magnitude * 1e6));
  return text;
}

bool AcceptableFrequency(std::string_view text) {
  const double n = std::floor(NumericValue(text));
  return n >= kLowestAccepted && n <= kHighestAccepted;
}

std::string FrequencyData(std::string_view text) {
  // Ten digits of hertz: four of megahertz before the point, six after.  A
  // text in the fixed layout gives its first four and last six characters;
  // any other text is lined up at its point.
  const std::size_t point = std::min(text.find('.'), text.size());
  std::string integer(text.substr(0, point));
  std::string fraction(point < text.size() ? text.substr(point + 1) : std::string_view{});
  if (integer.size() < 4) integer.insert(0, 4 - integer.size(), '0');
  integer = integer.substr(integer.size() - 4);
  fraction.resize(6, '0');
  std::string digits = integer + fraction;
  // The receiver's thousands-of-megahertz digit is always sent as 0.
  if (std::floor(NumericValue(text)) >= 1000) digits[0] = '0';

  std::string data;
  for (int pair = 4; pair >= 0; --pair) data += PackedByte(digits[2 * pair], digits[2 * pair + 1]);
  return data;
}

std::string ChannelData(std::string_view text) {
  std::string two(text.substr(0, 2));
  if (two.size() < 2) two.insert(0, 2 - two.size(), '0');
  return std::string(1, PackedByte(two[0], two[1]));
}

std::string ChannelText(int n) {
  std::string t(1, '0');  // appended to: a literal before a string trips GCC 12's -Wrestrict
  t += std::to_string(n);
  return t.substr(t.size() - 2);
}

int ChannelNumber(std::string_view text) {
  // Clamped so that a damaged text cannot overflow the conversion.
  return static_cast<int>(std::lround(std::clamp(NumericValue(text), -1e9, 1e9)));
}

double StepValue(std::string_view frequency, std::string_view increment, bool up) {
  const double step = NumericValue(increment) / 1000;
  const double f = NumericValue(frequency);
  return up ? f + step : f - step;
}

std::string NextLargerStep(const std::string& increment, const std::string* presets, int count) {
  const double x = NumericValue(increment);
  for (int i = count; i >= 2; --i) {
    if (x >= NumericValue(presets[i - 1])) return presets[i];
  }
  return increment;
}

std::string NextSmallerStep(const std::string& increment, const std::string* presets, int count) {
  const double x = NumericValue(increment);
  for (int i = 1; i <= count - 1; ++i) {
    if (x <= NumericValue(presets[i + 1])) return presets[i];
  }
  return increment;
}

std::string ModeName(std::string_view code) {
  static constexpr std::string_view kKey = "AMNS1234-?";
  static constexpr std::string_view kNames = "AM FM FMnSSBAM FM FMnSSB---ERR";
  // An empty code is found at the first position, so it shows as "AM ".
  const std::size_t p = kKey.find(code);
  // No part of the program makes any other code; should one turn up, it
  // shows as not recognised rather than reading outside the names.
  if (p == std::string_view::npos) return "ERR";
  return std::string(kNames.substr(3 * p, 3));
}

std::string ModeData(std::string_view code) {
  if (code == "1" || code == "A") return "\x02";
  if (code == "2" || code == "M") return "\x05";
  if (code == "3" || code == "N") return std::string("\x05\x02", 2);
  if (code == "4" || code == "S") return std::string("\x05\x00", 2);
  return {};
}

std::string ReportedModeCode(std::string_view data) {
  if (data.empty()) return "?";
  if (data[0] == '\x02') return "1";
  if (data[0] != '\x05') return "?";
  if (data.size() < 2) return "2";
  if (data[1] == '\x02') return "3";
  if (data[1] == '\x00') return "4";
  return "2";
}

}  // namespace rcv
