// rcvdesk: operates an ICOM IC-R7000 receiver from the terminal.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/program_state.h"
#include "desk/startup.h"
#include "library/cp437_text.h"
#include "lists/list_commands.h"
#include "platform/linux_platform.h"

#ifndef RCVDESK_VERSION
#define RCVDESK_VERSION "unknown"
#endif

namespace {

constexpr char kUsage[] =
    "usage: rcvdesk [--help | --version | --import FILE | --export-channels]\n";

constexpr char kHelp[] =
    "usage: rcvdesk [--help | --version | --import FILE | --export-channels]\n"
    "\n"
    "Operates an ICOM IC-R7000 receiver over CI-V from a full-screen terminal\n"
    "program: tuning, memory channels, seek and scan, a frequency database.\n"
    "Run it without arguments in the directory that holds its files:\n"
    "\n"
    "  RCVDESK.CFG   settings, created on the first start\n"
    "  COM1, COM2    links to the serial port of the CI-V interface\n"
    "                (default /dev/ttyS0, /dev/ttyS1)\n"
    "  LPT1..LPT3    links to the squelch cable's printer or serial port\n"
    "                (default /dev/parport0..2)\n"
    "  RCVDESK.LOG   when it exists, every seek that stops on a signal\n"
    "                adds a line to it\n"
    "\n"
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

// --help and --version answer before anything is opened, and so does a
// command line the program does not take, naming what it does not take;
// "" when the program is to run.
std::string Answer(int argc, char** argv, int& status) {
  if (argc == 1) return {};
  status = 0;
  const bool known = std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "--version") == 0;
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) return kHelp;
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) return "rcvdesk " RCVDESK_VERSION "\n";
  status = 2;
  const char* first = argv[known ? 2 : 1];
  const bool option = !known && first[0] == '-';
  return std::string("rcvdesk: ") + (option ? "unknown option '" : "unexpected argument '") +
         first + "'\n" + kUsage;
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto converted = rcv::RunListCommand(argc, argv)) return *converted;
  int status = 1;
  if (const std::string answer = Answer(argc, argv, status); !answer.empty()) {
    std::fputs(answer.c_str(), status == 0 ? stdout : stderr);
    return status;
  }
  std::string last_words;
  {
    auto platform = rcv::StartLinuxPlatform();
    if (!platform) return 1;
    auto state = std::make_unique<rcv::ProgramState>(*platform);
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
