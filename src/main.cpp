// rcvdesk: operates an ICOM IC-R7000 receiver from the terminal.
#include <cstdio>
#include <memory>
#include <string>

#include "core/program_state.h"
#include "desk/command_line.h"
#include "desk/startup.h"
#include "library/cp437_text.h"
#include "lists/list_commands.h"
#include "platform/linux_platform.h"
#include "rigctld/rigctld_server.h"

#ifndef RCVDESK_VERSION
#define RCVDESK_VERSION "unknown"
#endif

int main(int argc, char** argv) {
  if (const auto converted = rcv::RunListCommand(argc, argv)) return *converted;
  // Everything but a run answers before anything is opened.
  const rcv::CommandLine command_line = rcv::ParseCommandLine(argc, argv);
  switch (command_line.action) {
    case rcv::CommandLine::Action::kHelp: std::fputs(rcv::kHelpText, stdout); return 0;
    case rcv::CommandLine::Action::kVersion:
      std::fputs("rcvdesk " RCVDESK_VERSION "\n", stdout);
      return 0;
    case rcv::CommandLine::Action::kRefused:
      std::fputs(command_line.complaint.c_str(), stderr);
      return 2;
    case rcv::CommandLine::Action::kRun: break;
  }
  int status = 1;
  std::string last_words;
  {
    auto platform = rcv::StartLinuxPlatform();
    if (!platform) return 1;
    auto state = std::make_unique<rcv::ProgramState>(*platform);
    state->ReceiverAddress = command_line.receiver_address;
    std::unique_ptr<rcv::RigctldServer> server;
    if (command_line.rigctld) {
      server = std::make_unique<rcv::RigctldServer>(*command_line.rigctld);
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
