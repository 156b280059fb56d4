// The list converters on the command line: --import FILE and
// --export-channels.  They open no port and no terminal.
#pragma once

#include <optional>

namespace rcv {

// Runs the converter `argv` asks for and returns its exit status; nothing
// when `argv` asks for none of them.
std::optional<int> RunListCommand(int argc, char** argv);

}  // namespace rcv
