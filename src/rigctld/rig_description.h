// The receiver as Hamlib's clients see it: mode names and passbands, the
// frequency range in hertz, and the state and capability dumps.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "library/frequency_text.h"

namespace rcv {

// The lowest and highest frequency the receiver is tuned to, in hertz.
inline constexpr std::uint64_t kLowestHertz = 25'000'000;
inline constexpr std::uint64_t kHighestHertz = 1'999'999'999;

// A frequency argument in hertz ("145500000", "145500000.000000", "1.455e8"),
// rounded to the hertz; nothing when it is no number or lies outside the
// receiver's range.
std::optional<std::uint64_t> HertzArgument(std::string_view text);

// The hertz of a FrequencyText; nothing for the no-frequency text or a text
// that is no frequency.
std::optional<std::uint64_t> HertzOf(std::string_view frequency_text);

// The desk's mode code for a Hamlib mode name ("WFM" gives "2"); nothing
// for a mode the receiver does not have.
std::optional<std::string> DeskModeOf(std::string_view hamlib_name);

struct HamlibMode {
  std::string name;  // "FM"
  long passband_hz;  // the mode's one filter width
};

// The Hamlib name and width of a desk mode code ("1" to "4", "A", "M", "N",
// "S", and the empty code, shown as AM); nothing for a mode not known.
std::optional<HamlibMode> HamlibModeOf(std::string_view desk_mode);

// A passband argument of M: a whole number of hertz, 0 (the mode's width)
// or -1 (unchanged).
bool PassbandArgument(std::string_view text);

// The answer to \dump_state, protocol version 0, as Hamlib's network
// client reads it: receive range, the modes, no transmit range.
std::string DumpStateText();

// The answer to \dump_caps, in Hamlib's "Key:<TAB>value" lines.
std::string DumpCapsText();

}  // namespace rcv
