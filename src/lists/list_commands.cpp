#include "lists/list_commands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "lists/channel_export.h"
#include "lists/list_import.h"

namespace rcv {

namespace {

// Writes what the converter made; a standard output that fails (a full
// disk under `>> RCVDESK.DB`) fails the command.
int Deliver(int status, const std::string& out, const std::string& err) {
  std::fputs(err.c_str(), stderr);
  const bool written =
      std::fwrite(out.data(), 1, out.size(), stdout) == out.size() && std::fflush(stdout) == 0;
  if (written) return status;
  std::fprintf(stderr, "rcvdesk: standard output: %s\n", std::strerror(errno));
  return 1;
}

}  // namespace

std::optional<int> RunListCommand(int argc, char** argv) {
  std::string out;
  std::string err;
  if (argc == 3 && std::strcmp(argv[1], "--import") == 0) {
    const int status = ImportList(argv[2], out, err);
    return Deliver(status, out, err);
  }
  if (argc == 2 && std::strcmp(argv[1], "--export-channels") == 0) {
    const int status = ExportChannels(out, err);
    return Deliver(status, out, err);
  }
  return std::nullopt;
}

}  // namespace rcv
