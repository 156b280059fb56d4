#include "platform/utf8_keys.h"

namespace rcv {

std::optional<char32_t> Utf8Keys::Take(unsigned char byte) {
  if (missing_ > 0 && (byte & 0xC0) == 0x80) {
    code_ = (code_ << 6) | (byte & 0x3F);
    if (--missing_ > 0) return std::nullopt;
    const bool valid = code_ >= least_ && code_ <= 0x10FFFF && (code_ < 0xD800 || code_ > 0xDFFF);
    return valid ? std::optional<char32_t>(code_) : std::nullopt;
  }
  // Anything but a continuation byte starts afresh; an unfinished
  // character before it is dropped.
  missing_ = 0;
  if (byte < 0x80) return byte;
  if (byte >= 0xC2 && byte <= 0xDF) {
    code_ = byte & 0x1F, least_ = 0x80, missing_ = 1;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    code_ = byte & 0x0F, least_ = 0x800, missing_ = 2;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    code_ = byte & 0x07, least_ = 0x10000, missing_ = 3;
  }
  return std::nullopt;
}

}  // namespace rcv
