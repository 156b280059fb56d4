#include "rigctld/rig_description.h"

#include <charconv>
#include <cmath>

#include "library/frequency_text.h"

namespace rcv {
namespace {

struct HamlibName {
  std::string_view hamlib;
  const char* desk;
};

// Hamlib's names for the desk's modes: AM; FM (wide) as WFM; FMn as FM or
// FMN; SSB as USB, LSB or CW.
constexpr HamlibName kModeNames[] = {
    {"AM", "1"}, {"WFM", "2"}, {"FM", "3"}, {"FMN", "3"}, {"USB", "4"}, {"LSB", "4"}, {"CW", "4"},
};

// Hamlib's mode bits.
constexpr unsigned kAm = 0x1, kCw = 0x2, kUsb = 0x4, kLsb = 0x8, kFm = 0x20, kWfm = 0x40;

// The receiver's one filter per mode, in hertz.
constexpr long kAmWidth = 6000;
constexpr long kSsbWidth = 2800;
constexpr long kFmWidth = 15000;
constexpr long kWfmWidth = 150000;

bool Digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<std::uint64_t> HertzArgument(std::string_view text) {
  // A decimal number, as Hamlib's clients write it; no sign, no hex, no
  // infinity.
  if (text.empty() || !(Digit(text.front()) || text.front() == '.')) return std::nullopt;
  double value = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  const double hertz = std::floor(value + 0.5);
  if (hertz < static_cast<double>(kLowestHertz) || hertz > static_cast<double>(kHighestHertz)) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(hertz);
}

std::optional<std::uint64_t> HertzOf(std::string_view text) {
  bool fixed = text.size() == 11 && text[4] == '.';
  std::uint64_t hertz = 0;
  for (std::size_t i = 0; fixed && i < text.size(); ++i) {
    if (i == 4) continue;
    if (!Digit(text[i])) fixed = false;
    hertz = hertz * 10 + static_cast<std::uint64_t>(text[i] - '0');
  }
  if (fixed) return hertz;
  // Another shape (a hand-edited settings file): its leading number.
  const double mhz = NumericValue(text);
  if (!(mhz > 0) || mhz >= 10000) return std::nullopt;
  return static_cast<std::uint64_t>(std::llround(mhz * 1e6));
}

std::optional<std::string> DeskModeOf(std::string_view hamlib_name) {
  for (const HamlibName& m : kModeNames) {
    if (m.hamlib == hamlib_name) return std::string(m.desk);
  }
  return std::nullopt;
}

std::optional<HamlibMode> HamlibModeOf(std::string_view desk_mode) {
  // The empty code shows as AM on the screen, and so it is AM here too.
  if (desk_mode.empty() || desk_mode == "1" || desk_mode == "A") return HamlibMode{"AM", kAmWidth};
  if (desk_mode == "2" || desk_mode == "M") return HamlibMode{"WFM", kWfmWidth};
  if (desk_mode == "3" || desk_mode == "N") return HamlibMode{"FM", kFmWidth};
  if (desk_mode == "4" || desk_mode == "S") return HamlibMode{"USB", kSsbWidth};
  return std::nullopt;
}

bool PassbandArgument(std::string_view text) {
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value >= -1;
}

std::string DumpStateText() {
  char modes[16];
  auto hex = [&](unsigned bits) {
    const auto [end, error] = std::to_chars(modes, modes + sizeof modes, bits, 16);
    return "0x" + std::string(modes, error == std::errc() ? end : modes);
  };
  const std::string all = hex(kAm | kCw | kUsb | kLsb | kFm | kWfm);
  std::string text;
  text += "0\n";  // protocol version
  text += "2\n";  // model: Hamlib's network rig
  text += "0\n";  // ITU region
  // Receive range: start, end, modes, low and high power (-1: none), VFO A,
  // any antenna; then the end of the list.  No transmit range.
  text += std::to_string(kLowestHertz) + ".000000 " + std::to_string(kHighestHertz) + ".000000 " +
          all + " -1 -1 0x1 0x0\n";
  text += "0 0 0 0 0 0 0\n";
  text += "0 0 0 0 0 0 0\n";
  // Tuning steps.
  for (const char* step : {"100", "1000", "5000", "10000", "12500", "25000"}) {
    text += all + " " + step + "\n";
  }
  text += "0 0\n";
  // One filter per mode.
  text += hex(kAm) + " " + std::to_string(kAmWidth) + "\n";
  text += hex(kCw | kUsb | kLsb) + " " + std::to_string(kSsbWidth) + "\n";
  text += hex(kFm) + " " + std::to_string(kFmWidth) + "\n";
  text += hex(kWfm) + " " + std::to_string(kWfmWidth) + "\n";
  text += "0 0\n";
  text += "0\n0\n0\n0\n";  // RIT, XIT, IF shift, announcements
  text += "0\n0\n";        // preamplifiers, attenuators: none
  // Functions, levels and parameters, got and set: none.
  text += "0x0\n0x0\n0x0\n0x0\n0x0\n0x0\n";
  return text;
}

std::string DumpCapsText() {
  return "Caps dump for model: 2\n"
         "Model name:\tIC-R7000 (rcvdesk)\n"
         "Mfg name:\tIcom\n"
         "Backend version:\t1.0\n"
         "Backend status:\tStable\n"
         "Rig type:\tReceiver\n"
         "PTT type:\tNone\n"
         "DCD type:\tRig capable\n"
         "Port type:\tNetwork link\n"
         "Mode list:\tAM CW USB LSB FM WFM\n"
         "VFO list:\tVFOA\n"
         "Has targetable VFO:\tN\n"
         "Has transceive:\tN\n"
         "Can set Frequency:\tY\n"
         "Can get Frequency:\tY\n"
         "Can set Mode:\tY\n"
         "Can get Mode:\tY\n"
         "Can set VFO:\tY\n"
         "Can get VFO:\tY\n"
         "Can set PTT:\tN\n"
         "Can get PTT:\tY\n"
         "Can get DCD:\tY\n"
         "Can set Split VFO:\tN\n"
         "Can get Split VFO:\tY\n"
         "Can set Power Stat:\tN\n"
         "Can get Power Stat:\tY\n"
         "Can send Morse:\tN\n"
         "Can send Voice:\tN\n"
         "Can get power2mW:\tN\n"
         "Can get mW2power:\tN\n";
}

}  // namespace rcv
