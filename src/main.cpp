// rcvdesk: operates an ICOM IC-R7000 receiver from the terminal.
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/program_state.h"
#include "desk/startup.h"
#include "library/cp437_text.h"
#include "lists/list_commands.h"
#include "platform/linux_platform.h"
#include "rigctld/listen_address.h"
#include "rigctld/rigctld_server.h"

#ifndef RCVDESK_VERSION
#define RCVDESK_VERSION "unknown"
#endif

namespace {

#define RCVDESK_USAGE                                                                  \
  "usage: rcvdesk [--rigctld[=[ADDRESS:]PORT] | --help | --version | --import FILE | " \
  "--export-channels]\n"

constexpr char kUsage[] = RCVDESK_USAGE;

constexpr char kHelp[] = RCVDESK_USAGE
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

struct Options {
  const char* answer = nullptr;  // --help, --version or the usage: print and exit
  int status = 0;
  std::optional<rcv::ListenAddress> rigctld;
};

// --help and --version answer before anything is opened, and so does a
// mistake; otherwise the program runs, with the server when asked for.
Options ReadOptions(int argc, char** argv) {
  Options options;
  if (argc == 1) return options;
  if (argc == 2) {
    const std::string_view arg = argv[1];
    if (arg == "--help") {
      options.answer = kHelp;
      return options;
    }
    if (arg == "--version") {
      options.answer = "rcvdesk " RCVDESK_VERSION "\n";
      return options;
    }
    constexpr std::string_view kRigctld = "--rigctld";
    if (arg == kRigctld || arg.starts_with("--rigctld=")) {
      const std::string_view value = arg.size() > kRigctld.size() ? arg.substr(10) : "";
      options.rigctld = rcv::ParseListenAddress(value);
      // "--rigctld=" with nothing after it is a mistake, not the default.
      if (options.rigctld && !(arg.size() == kRigctld.size() + 1)) return options;
      options.rigctld.reset();
    }
  }
  options.answer = kUsage;
  options.status = 2;
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto converted = rcv::RunListCommand(argc, argv)) return *converted;
  const Options options = ReadOptions(argc, argv);
  if (options.answer) {
    std::fputs(options.answer, options.status == 0 ? stdout : stderr);
    return options.status;
  }
  int status = 1;
  std::string last_words;
  {
    auto platform = rcv::StartLinuxPlatform();
    if (!platform) return 1;
    auto state = std::make_unique<rcv::ProgramState>(*platform);
    std::unique_ptr<rcv::RigctldServer> server;
    if (options.rigctld) {
      server = std::make_unique<rcv::RigctldServer>(*options.rigctld);
      state->Remote = server.get();
    }
    status = rcv::RunProgram(*state);
    last_words = state->LastWords;
  }
  // The terminal is restored now; a fatal error, or a save that failed, is
  // repeated where it stays, as lines.
  if (!last_words.empty())
    std::fputs(rcv::Utf8FromCp437(last_words, rcv::ControlBytes::kGlyphsButLineFeed).c_str(),
               stderr);
  return status;
}
