#include "library/text_utils.h"

namespace rcv {

// Placeholder bodies, to be written.
std::string PadRight(const std::string& text, int width) {
  return static_cast<int>(text.size()) < width ? text + std::string(width - text.size(), ' ') : text;
}
std::string CollapseSpaces(const std::string& text) { return text; }
std::string ExtractField(const std::string&, const std::string&, int) { return {}; }
std::int16_t FileExists(const std::string&) { return 0; }

}  // namespace rcv
