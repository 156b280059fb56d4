/*
 * Parses the command line and holds the value checks that the console shares. ParseOptions walks
 * argv and takes each option's value either after = or from the next argument, and fills Options.
 * ParseNumber, ParseSignal, SetFault and FindMode check single values, both here and for console
 * commands. MHzToHz and MHzText convert between typed MHz and whole hertz, and ModeText names a
 * mode and filter pair for status.
 */
#include "options.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace r7000sim {

const char kUsage[] = R"(Usage: r7000sim [OPTION]...
A simulated ICOM IC-R7000 receiver on a CI-V bus (address 08), for rcvdesk,
Hamlib (rigctl -m 3040) or any CI-V controller, with no hardware.

The serial line is a pseudo-terminal linked as COM1 in the current directory;
the squelch cable is a Unix stream socket LPT1 (send 'W' and a byte to write
the data register, 'R' to read one status byte back). COM1 is linked last, so
once it exists the simulator is ready. Both are removed on exit.

Every byte written to COM1 is echoed back (the CI-V bus hears itself). Frames
to its address (08, or --address) are answered to their sender from it:
  05 set frequency (5 BCD bytes, LSB first)  06 set mode (02 AM, 05 FM,
  05 02 FMn, 05 00 SSB)  03 read frequency  04 read mode  07 VFO mode
  08 select memory channel 00-99  09 store into it  0B clear it.
Set commands are answered FB (accepted) or FA (refused). 00 and 01, the
frequency and mode sent as transceive data, are acted on like 05 and 06 but
not answered, as by the IC-R7000 (see --ack-transceive). A blank memory
channel reports its frequency as FF. The thousands-of-MHz digit, sent as 0,
stays in the band of the 1 GHz switch (see --ghz); 25 to 1999.999999 MHz.

The line is one wire for both sides, as a CI-V bus is: with --baud each byte
takes 10 bit times, and bytes that the controller and the receiver send at
the same time collide; both are lost and each side hears one garbled byte
(the two ANDed) in their place. Neither side listens before it sends. The
log notes how long the line stood idle after a collision until the
controller's next frame.

Options:
  --com PATH          link the serial line here (default COM1); an existing
                      symbolic link is replaced
  --lpt PATH          serve the squelch cable here (default LPT1); an existing
                      socket is replaced
  --modem-lines PATH  the squelch cable on the serial line too: serve the
                      modem lines of COM1, which a pseudo-terminal lacks, on
                      a socket here ('M' and a byte set DTR bit 0 and RTS
                      bit 1, 'G' reads CTS bit 0, DSR 1, DCD 2, RI 3); while
                      the squelch is open DTR drives CTS, DSR stays on
  --frequency MHZ     start on this frequency (default 145.01)
  --mode NAME         start in this mode: am, fm, fmn, ssb (default fm)
  --ghz               start with the 1 GHz switch on (1000 MHz is added to a
                      frequency that arrives with thousands digit 0)
  --signal MHZ[:KHZ]  a carrier that opens the squelch within MHZ +- KHZ/2
                      (default width 10 kHz); may be repeated
  --baud N            pace the line: each byte takes 10 bit times (default 0:
                      no pacing, and no collisions)
  --ack-transceive    answer 00 and 01 with FB or FA too, as some interfaces
                      and later receivers do
  --fault NAME        inject a fault from the start; may be repeated:
                        no-echo         nothing comes back, nothing is heard
                        corrupt-echo    the byte before each FD comes back changed
                        no-answers      echo only (receiver switched off)
                        split-frames    bytes come back one at a time, 20 ms apart
                        noise           noise bytes before every answer
                        answer-delay=S  answers come S seconds late
  --address HEX       answer at this CI-V address, 01 to DF (default 08, the
                      IC-R7000's; 34 for an IC-R7100)
  --report-to HEX     address of the unsolicited reports (default 00)
  --wander SECONDS    turn the dial every SECONDS, now and then onto a signal
  --log FILE          log each frame received and each event ('-': stderr)
  --quit-on-eof       end when standard input ends (by default the simulator
                      keeps running, so it may run in the background)
  --help              show this help and exit

Commands on standard input, one a line:
  dial MHZ                  turn the dial (unsolicited 00 report)
  mode am|fm|fmn|ssb        switch the mode (unsolicited 01 report)
  signal MHZ [KHZ]          add a carrier; "signal clear" removes them all,
                            "signal remove MHZ" the one centred on MHZ
  fault NAME on|off         set or clear a fault (names as for --fault)
  fault answer-delay S      answers come S seconds late (0: at once)
  fault clear               clear every fault
  mute SECONDS              the line goes silent for SECONDS: nothing heard,
                            nothing echoed, what was pending is lost
  hangup SECONDS            the line goes away (the pseudo-terminal closes and
                            COM1 disappears) and comes back after SECONDS on a
                            new pseudo-terminal
  inject HEX...             put bytes on the line, e.g. "inject 00 FE 7F"
  baud N                    change the pacing
  ghz on|off                the 1 GHz switch
  status                    show frequency, mode, channel, squelch and line
  help                      list these commands
  quit                      end the simulator
SIGTERM, SIGINT and SIGHUP end it as well.
)";

namespace {

// Each name pairs a mode byte with a filter byte, as the help text lists. fm, fmn and ssb share
// mode 05 and differ only in the filter byte.
constexpr ModeName kModes[] = {
    {"am", 0x02, 0x01}, {"fm", 0x05, 0x01}, {"fmn", 0x05, 0x02}, {"ssb", 0x05, 0x00}};

}  // namespace

std::optional<ModeName> FindMode(const std::string& name) {
  for (const ModeName& m : kModes) {
    if (name == m.name) return m;
  }
  return std::nullopt;
}

// An exact pair gives its name. Any other pair with mode 05 reads as fm, and anything else prints
// as hex; for example, mode 03 with filter 01 gives 03/01.
std::string ModeText(std::uint8_t mode, std::uint8_t filter) {
  for (const ModeName& m : kModes) {
    if (m.mode == mode && m.filter == filter) return m.name;
  }
  if (mode == 0x05) return "fm";
  char text[16];
  std::snprintf(text, sizeof text, "%02X/%02X", mode, filter);
  return text;
}

// Accepts only a whole, finite number: "145.01" passes, while "145.01x", "inf" and values out of
// range fail. value may already be overwritten when false is returned.
bool ParseNumber(const std::string& text, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  // errno is cleared first, so only an ERANGE from this strtod counts.
  errno = 0;
  value = std::strtod(text.c_str(), &end);
  return errno == 0 && *end == '\0' && std::isfinite(value);
}

// Rounds to the nearest hertz, so 145.01, which is not exact in binary, still gives 145010000.
std::uint64_t MHzToHz(double mhz) { return static_cast<std::uint64_t>(std::llround(mhz * 1e6)); }

// Whole MHz, then six digits of hertz; for example, 145010000 gives 145.010000.
std::string MHzText(std::uint64_t hz) {
  char text[32];
  std::snprintf(text, sizeof text, "%llu.%06llu", static_cast<unsigned long long>(hz / 1000000),
                static_cast<unsigned long long>(hz % 1000000));
  return text;
}

// For example, "433.92:25" gives a centre of 433.92 MHz and a width of 25 kHz; with no colon, the
// width stays at 10 kHz. The centre must be positive and the width must not be negative.
bool ParseSignal(const std::string& text, r7000::Signal& signal) {
  const std::size_t colon = text.find(':');
  double centre = 0, width = 10.0;
  if (!ParseNumber(text.substr(0, colon), centre)) return false;
  if (colon != std::string::npos && !ParseNumber(text.substr(colon + 1), width)) return false;
  if (centre <= 0 || width < 0) return false;
  signal = r7000::Signal{centre, width};
  return true;
}

// A name may carry =S, and only answer-delay uses it: "answer-delay=0.5" sets half a second, while
// without = the delay argument applies. An =S after any other name must still parse as a number,
// or the whole name is refused.
bool SetFault(r7000::Faults& f, std::string name, bool on, double delay) {
  const std::size_t eq = name.find('=');
  if (eq != std::string::npos) {
    if (!ParseNumber(name.substr(eq + 1), delay)) return false;
    name.resize(eq);
  }
  if (name == "no-echo")
    f.no_echo = on;
  else if (name == "corrupt-echo")
    f.corrupt_echo = on;
  else if (name == "no-answers")
    f.no_answers = on;
  else if (name == "split-frames")
    f.split_frames = on;
  else if (name == "noise")
    f.noise = on;
  else if (name == "answer-delay") {
    // Turning the delay off always zeroes it; turning it on with a negative delay is refused.
    if (on && delay < 0) return false;
    f.answer_delay = on ? delay : 0.0;
  } else {
    return false;
  }
  return true;
}

int ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string value;
    bool has_value = false;
    const std::size_t eq = arg.find('=');
    // Only arguments that start with -- split at the first =, so "--frequency=145.5" becomes
    // option --frequency with value 145.5.
    if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg.resize(eq);
      has_value = true;
    }
    // Returns the text after = if there was one; otherwise it consumes the next argument by
    // advancing i. It fails when argv runs out.
    auto take = [&]() -> bool {
      if (has_value) return true;
      if (i + 1 >= argc) return false;
      value = argv[++i];
      return true;
    };
    auto bad = [&](const char* why) {
      std::fprintf(stderr, "r7000sim: %s: %s\nTry 'r7000sim --help'.\n", arg.c_str(), why);
      return -1;
    };
    double number = 0;
    // --help returns at once, so arguments after it are never checked.
    if (arg == "--help" || arg == "-h") return 1;
    // These flags are tested before take and need no value; a value given with =, as in --ghz=x,
    // is ignored.
    if (arg == "--ghz") {
      o.ghz = true;
    } else if (arg == "--ack-transceive") {
      o.ack_transceive = true;
    } else if (arg == "--quit-on-eof") {
      o.quit_on_eof = true;
    } else if (!take()) {
      return arg.rfind("--", 0) == 0 ? bad("unknown option or missing value")
                                     : bad("unexpected argument");
    } else if (arg == "--com") {
      o.com = value;
    } else if (arg == "--lpt") {
      o.lpt = value;
    } else if (arg == "--modem-lines") {
      o.modem_lines = value;
    } else if (arg == "--frequency") {
      // Accepts 25 MHz up to, but not including, 2000 MHz.
      if (!ParseNumber(value, number) || number < 25 || number >= 2000)
        return bad("frequency in MHz from 25 to below 2000 expected");
      o.mhz = number;
    } else if (arg == "--mode") {
      const auto m = FindMode(value);
      if (!m) return bad("am, fm, fmn or ssb expected");
      o.mode = *m;
    } else if (arg == "--signal") {
      r7000::Signal s{};
      if (!ParseSignal(value, s)) return bad("MHZ or MHZ:KHZ expected");
      o.signals.push_back(s);
    } else if (arg == "--baud") {
      if (!ParseNumber(value, number) || number < 0) return bad("a speed in baud expected");
      o.baud = number;
    } else if (arg == "--fault") {
      if (!SetFault(o.faults, value, true)) return bad("unknown fault");
    } else if (arg == "--address") {
      // One or two hex digits only, so strtol can neither overflow nor stop early. Anything else
      // becomes 0 and fails the range check; E0 is refused as above DF.
      const bool hex = !value.empty() && value.size() <= 2 &&
                       value.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
      const long a = hex ? std::strtol(value.c_str(), nullptr, 16) : 0;
      if (a < 0x01 || a > 0xDF) return bad("a hexadecimal address from 01 to DF expected");
      o.address = static_cast<std::uint8_t>(a);
    } else if (arg == "--report-to") {
      char* end = nullptr;
      // Any full hex number from 00 to FF is accepted, checked through strtol's end pointer rather
      // than by counting digits.
      const long a = std::strtol(value.c_str(), &end, 16);
      if (value.empty() || *end || a < 0 || a > 0xFF) return bad("a hexadecimal address expected");
      o.report_to = static_cast<std::uint8_t>(a);
    } else if (arg == "--wander") {
      // The interval must be positive; Start schedules wandering only when it is above 0.
      if (!ParseNumber(value, number) || number <= 0) return bad("seconds expected");
      o.wander = number;
    } else if (arg == "--log") {
      o.log = value;
    } else {
      return bad("unknown option");
    }
  }
  // 0 means run, 1 means help was asked for, and -1 means an error that is already reported on
  // standard error.
  return 0;
}

}  // namespace r7000sim
