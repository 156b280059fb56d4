/*
 * Turns code-page-437 bytes into UTF-8 one byte at a time, each through Cp437ToUnicode and
 * AppendUtf8.
 */
#include "platform/cp437.h"

namespace rcv {

std::string Cp437ToUtf8(unsigned char byte) {
  std::string out;
  AppendUtf8(out, Cp437ToUnicode(byte));
  return out;
}

std::string Cp437TextToUtf8(const std::string& text) {
  std::string out;
  for (unsigned char b : text) out += Cp437ToUtf8(b);
  return out;
}

std::string Cp437LinesToUtf8(const std::string& text) {
  std::string out;
  // A newline byte stays a line break, while every other byte, control bytes included, becomes its
  // glyph.
  for (unsigned char b : text) out += b == '\n' ? std::string("\n") : Cp437ToUtf8(b);
  return out;
}

}  // namespace rcv
