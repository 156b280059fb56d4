// Code page 437 to Unicode, for showing the program's bytes on a UTF-8
// terminal: every byte as its glyph, the control bytes included.
#pragma once

#include <string>

#include "library/cp437_text.h"

namespace rcv {

// The UTF-8 text of a code-page-437 byte.
std::string Cp437ToUtf8(unsigned char byte);
// UTF-8 of a whole code-page-437 text.
std::string Cp437TextToUtf8(const std::string& text);

}  // namespace rcv
