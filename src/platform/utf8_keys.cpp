#include "platform/utf8_keys.h"

#include "library/cp437_text.h"

namespace rcv {

std::optional<char32_t> Utf8Keys::Take(unsigned char byte) {
  if (!pending_.empty() && (byte & 0xC0) == 0x80) {
    pending_ += static_cast<char>(byte);
    if (pending_.size() < Utf8Length(static_cast<unsigned char>(pending_[0]))) {
      return std::nullopt;
    }
    const std::optional<char32_t> c = DecodeUtf8(pending_);
    pending_.clear();
    return c;
  }
  // Anything but a continuation byte starts afresh; an unfinished
  // character before it is dropped.
  pending_.clear();
  if (byte < 0x80) return byte;
  if (Utf8Length(byte) > 1) pending_ = static_cast<char>(byte);
  return std::nullopt;
}

}  // namespace rcv
