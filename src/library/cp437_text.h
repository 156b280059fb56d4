// Code page 437, the character set of the PC screen and of the files of
// the DOS days, beside UTF-8: the glyphs of its 256 bytes, and the UTF-8
// primitives the rest of the text handling stands on.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace rcv {

// The character a code-page-437 byte shows (its glyph on the PC screen).
char32_t Cp437ToUnicode(unsigned char byte);
// The byte 128..255 of code page 437 that shows `c`, 0 when there is none.
unsigned char Cp437FromUnicode(char32_t c);

// Writes the UTF-8 bytes of the character `c` at `out`, which has room for
// four, and gives back where they end.
inline char* WriteUtf8(char* out, char32_t c) {
  if (c < 0x80) {
    *out++ = static_cast<char>(c);
  } else if (c < 0x800) {
    *out++ = static_cast<char>(0xC0 | (c >> 6));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (c >> 12));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (c >> 18));
    *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// Appends the UTF-8 bytes of the character `c`.
void AppendUtf8(std::string& out, char32_t c);

// The length of the UTF-8 character a lead byte begins, 0 when it begins
// none.
std::size_t Utf8Length(unsigned char lead);
// The one well-formed UTF-8 character that is the whole of `text`, else
// nothing.
std::optional<char32_t> DecodeUtf8(std::string_view text);

// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing past U+10FFFF).
bool IsUtf8(std::string_view text);

// UTF-8 of a code-page-437 text: printable ASCII and the control bytes
// stay as they are, every byte from 128 up becomes the UTF-8 of its
// character.
std::string Utf8FromCp437(std::string_view text);
// The same, appended to `out` (a buffer kept from one line to the next).
void AppendUtf8FromCp437(std::string& out, std::string_view text);

// The well-formed UTF-8 character that begins at `text[at]` and its length
// in bytes; length 0 when none begins there.
struct Utf8Character {
  char32_t c;
  std::size_t length;
};
Utf8Character Utf8At(std::string_view text, std::size_t at);

}  // namespace rcv
