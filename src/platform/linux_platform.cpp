#include "platform/linux_platform.h"

namespace rcv {

// Placeholder, to be written.
std::unique_ptr<Platform> StartLinuxPlatform() { return nullptr; }

}  // namespace rcv
