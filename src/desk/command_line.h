// rcvdesk's arguments: --help, --version, the receiver's CI-V address, and
// where the rigctld server listens.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/program_state.h"
#include "library/listen_address.h"

namespace rcv {

struct CommandLine {
  enum class Action { kRun, kHelp, kVersion, kRefused };
  Action action = Action::kRun;
  unsigned char receiver_address = kDefaultReceiverAddress;
  // --rigctld: serve Hamlib's rigctld protocol there.
  std::optional<ListenAddress> rigctld;
  // With kRefused: the one line for standard error, ending in "\n".
  std::string complaint;
};

// The address a --civ-address value names: one or two hexadecimal digits,
// 01 to DF (00 calls every station, E0 and above are controllers').
std::optional<unsigned char> ParseCivAddress(std::string_view text);

CommandLine ParseCommandLine(int argc, const char* const* argv);

// What --help prints.
extern const char kHelpText[];

}  // namespace rcv
