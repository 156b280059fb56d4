// Code page 437, the program's character set (one byte a character), and
// UTF-8, the character set of Linux files, file names and terminals.  Text
// is converted where it crosses from one to the other, and nowhere else.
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

// Text read from a file.  Well-formed UTF-8 is decoded: ASCII stays as it
// is, every other character becomes its byte of code page 437, or '?' where
// code page 437 has none.  Anything else is code page 437 already and is
// taken byte for byte.
std::string Cp437FromUtf8(std::string_view text);
// The control bytes (below 32, and 127) as UTF-8: kept as they are in a
// file, a file name or a command line, where they are control characters;
// shown as their PC glyphs on the screen; the same for lines printed on a
// terminal, except that a line feed stays one.
enum class ControlBytes { kKept, kGlyphs, kGlyphsButLineFeed };

// UTF-8 of a code-page-437 text: every byte from 128 up becomes the UTF-8 of
// its character, printable ASCII stays as it is, and the control bytes as
// `controls` says.
std::string Utf8FromCp437(std::string_view text, ControlBytes controls = ControlBytes::kKept);

// The search's case folding: a-z and the letters of code page 437 that
// have a capital there (ü é ä ö å æ ç ñ) become that capital.
unsigned char FoldCase(unsigned char byte);
std::string FoldCase(std::string_view text);

}  // namespace rcv
