// Appending to a file the user has set up, and the local wall-clock time.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace rcv {

// "YYYY-MM-DDTHH:MM:SS" in the local time zone.
std::string LocalDateTimeText();

// Appends `bytes` to `name` when it exists, in one write, without creating
// it and without waiting on it (a FIFO with no reader fails at once).
Platform::AppendResult AppendToExistingFile(const std::string& name, std::string_view bytes,
                                            std::string& reason);

}  // namespace rcv
