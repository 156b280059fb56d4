// The platform on Linux: the terminal through ncursesw, serial ports through
// termios, printer ports through ppdev or a simulator socket, the shell,
// and a monotonic clock.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace rcv {

// Takes over the terminal; the terminal is restored when the platform is
// destroyed, and on every other way out of the process.
std::unique_ptr<Platform> StartLinuxPlatform();

}  // namespace rcv
