#include "platform/cp437.h"

namespace rcv {

std::string Cp437ToUtf8(unsigned char byte) {
  const char32_t c = Cp437ToUnicode(byte);
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

std::string Cp437TextToUtf8(const std::string& text) {
  std::string out;
  for (unsigned char b : text) out += Cp437ToUtf8(b);
  return out;
}

}  // namespace rcv
