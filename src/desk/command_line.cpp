/*
 * Turns rcvdesk's argument vector into a CommandLine: an action, the receiver's CI-V address and
 * where the rigctld server listens, or the one-line complaint that refuses the run. --help and
 * --version are taken only as the sole argument. Otherwise every argument must be --rigctld,
 * --rigctld=WHERE, --civ-address HEX or --civ-address=HEX, and the first bad one ends parsing.
 * Complaints pass the offending text through Shown, so the terminal gets only printable ASCII of
 * bounded length.
 */
#include "desk/command_line.h"

namespace rcv {

// Declared extern in the header so that the code that sees Action::kHelp can print it; the parser
// itself only sets the action.
const char kHelpText[] =
    "usage: rcvdesk [--civ-address HEX] [--rigctld[=[ADDRESS:]PORT]] | --help |\n"
    "               --version | --import FILE | --export-channels\n"
    "\n"
    "Operates an ICOM IC-R7000 receiver over CI-V from a full-screen terminal\n"
    "program: tuning, memory channels, seek and scan, a frequency database.\n"
    "Run it in the directory that holds its files:\n"
    "\n"
    "  RCVDESK.CFG   settings, created on the first start\n"
    "  COM1, COM2    links to the serial port of the CI-V interface\n"
    "                (default /dev/ttyS0, /dev/ttyS1)\n"
    "  LPT1..LPT3    links to the squelch cable's printer or serial port\n"
    "                (default /dev/parport0..2)\n"
    "  RCVDESK.LOG   when it exists, every seek that stops on a signal\n"
    "                adds a line to it\n"
    "\n"
    "  --civ-address HEX  the receiver's CI-V address, one hex byte from 01\n"
    "                to DF (default 08). Factory addresses of ICOM receivers:\n"
    "                  IC-R7000 08   IC-R7100 34   IC-R9000 2A\n"
    "                  IC-R8500 4A   IC-R75   5A   IC-R71   1A\n"
    "                The range (25 to 1999.999999 MHz), the modes (AM, FM,\n"
    "                narrow FM, SSB) and the 99 memory channels built in are\n"
    "                the IC-R7000's, whatever the address.\n"
    "  --rigctld[=[ADDRESS:]PORT]\n"
    "                also serve Hamlib's rigctld protocol, so that programs\n"
    "                such as gpredict, SDR++, fldigi, WSJT-X and CQRLOG follow\n"
    "                and tune the receiver (Hamlib NET rigctl, model 2);\n"
    "                default 127.0.0.1:4532, an IPv6 address in brackets:\n"
    "                --rigctld=[::1]:4532.  The protocol has no authentication:\n"
    "                anyone who can reach the port can tune the receiver, so\n"
    "                listen on an address other than 127.0.0.1 only on a\n"
    "                trusted network\n"
    "  --help        show this text and exit\n"
    "  --version     show the version and exit\n"
    "  --import FILE write the frequencies of a CHIRP CSV file, gqrx\n"
    "                bookmarks or an SDR++ frequency-manager list as\n"
    "                database lines on standard output:\n"
    "                  rcvdesk --import list.csv >> RCVDESK.DB\n"
    "  --export-channels\n"
    "                write the memory channels of RCVDESK.CFG as a\n"
    "                CHIRP CSV file on standard output\n"
    "\n"
    "See rcvdesk(1).\n";

namespace {

// Ends in a newline so that NotTaken can append it after the complaint line and the whole goes to
// standard error as it is.
constexpr char kUsage[] =
    "usage: rcvdesk [--civ-address HEX] [--rigctld[=[ADDRESS:]PORT]] | --help | --version | "
    "--import FILE | --export-channels\n";
// Both options match either whole or followed by '='; any other argument that begins with them
// falls through to NotTaken.
constexpr std::string_view kAddressOption = "--civ-address";
constexpr std::string_view kServerOption = "--rigctld";

// Everything but the action and the complaint keeps its default, so a refused parse carries no
// partial results.
CommandLine Refused(std::string complaint) {
  CommandLine c;
  c.action = CommandLine::Action::kRefused;
  c.complaint = std::move(complaint);
  return c;
}

// An argument as the complaint shows it: printable whatever it holds, and
// not too long for the terminal's line.
std::string Shown(std::string_view value, std::size_t longest) {
  std::string shown;
  for (char ch : value.substr(0, longest)) {
    shown += ch >= ' ' && ch <= '~' ? ch : '?';
  }
  return shown;
}

// The complaint about a --civ-address value.
std::string BadAddress(std::string_view value) {
  // An empty value, from --civ-address given last with nothing after it, shows as ''.
  return "rcvdesk: --civ-address '" + Shown(value, 16) +
         "': one hexadecimal byte from 01 to DF expected (08 for an IC-R7000)\n";
}

// The complaint about a --rigctld value.
std::string BadListenAddress(std::string_view value) {
  return "rcvdesk: --rigctld='" + Shown(value, 64) +
         "': PORT, ADDRESS:PORT or [IPv6]:PORT expected, the port from 1 to 65535\n";
}

// What the program does not take, named, then the usage.
std::string NotTaken(std::string_view arg) {
  constexpr std::size_t kLongest = 60;
  std::string named;
  // Reached when --help or --version comes with other arguments, because ParseCommandLine takes
  // them only when argc is 2.
  if (arg == "--help" || arg == "--version") {
    named = std::string(arg) + " takes no other arguments";
  } else if (arg.starts_with('-')) {
    named = "unknown option '" + Shown(arg, kLongest) + "'";
  } else {
    named = "unexpected argument '" + Shown(arg, kLongest) + "'";
  }
  return "rcvdesk: " + named + "\n" + kUsage;
}

}  // namespace

// Accepts one or two hex digits in either case: '8' and '08' both give 0x08 and 'df' gives 0xDF. A
// third character is refused before any digit is read, which also keeps value below 256.
std::optional<unsigned char> ParseCivAddress(std::string_view text) {
  if (text.empty() || text.size() > 2) return std::nullopt;
  int value = 0;
  for (char ch : text) {
    int digit = 0;
    if (ch >= '0' && ch <= '9') {
      digit = ch - '0';
    } else if (ch >= 'a' && ch <= 'f') {
      digit = ch - 'a' + 10;
    } else if (ch >= 'A' && ch <= 'F') {
      digit = ch - 'A' + 10;
    } else {
      return std::nullopt;
    }
    value = value * 16 + digit;
  }
  // 00 and E0..FF are well-formed hex but are refused here.
  if (value < 0x01 || value > 0xDF) return std::nullopt;
  return static_cast<unsigned char>(value);
}

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine c;
  // With any other argument beside them, these two fall through to the loop and are refused there
  // by NotTaken.
  if (argc == 2 && std::string_view(argv[1]) == "--help") {
    c.action = CommandLine::Action::kHelp;
    return c;
  }
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    c.action = CommandLine::Action::kVersion;
    return c;
  }
  // Options may repeat, and each later one overwrites the earlier result: '--civ-address 10
  // --civ-address 20' ends with 0x20.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == kServerOption) {
      c.rigctld = ListenAddress{};
      continue;
    }
    // The exact match was handled above, so arg is longer than the option here and the index is in
    // range. '--rigctldx' fails the '=' test and is refused as unknown.
    if (arg.starts_with(kServerOption) && arg[kServerOption.size()] == '=') {
      // "--rigctld=" with nothing after it is a mistake, not the default.
      const std::string_view where = arg.substr(kServerOption.size() + 1);
      c.rigctld = where.empty() ? std::nullopt : ParseListenAddress(where);
      // An empty value and a value ParseListenAddress rejects both leave rigctld empty and refuse
      // the run.
      if (!c.rigctld) return Refused(BadListenAddress(where));
      continue;
    }
    std::optional<std::string_view> value;
    if (arg == kAddressOption) {
      // The separate-word form takes the next argument whatever it is, so '--civ-address
      // --rigctld' complains of '--rigctld' as an address.
      if (i + 1 >= argc) return Refused(BadAddress(""));
      value = argv[++i];
    } else if (arg.starts_with(kAddressOption) && arg[kAddressOption.size()] == '=') {
      value = arg.substr(kAddressOption.size() + 1);
    } else {
      return Refused(NotTaken(arg));
    }
    const auto address = ParseCivAddress(*value);
    if (!address) return Refused(BadAddress(*value));
    c.receiver_address = *address;
  }
  return c;
}

}  // namespace rcv
