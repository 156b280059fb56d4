// Self-contained text and file routines, with no dependence on the rest of
// the program.  Texts are byte strings; a "space" is byte 32 only.
#pragma once

#include <cstdint>
#include <string>

namespace rcv {

// The text followed by spaces up to `width`; never shortened.
std::string PadRight(const std::string& text, int width);
// The text cut or followed by spaces to exactly `width` bytes.
std::string FixedWidth(const std::string& text, int width);
// No spaces at either end; inner runs of spaces become one.
std::string CollapseSpaces(const std::string& text);
// The n-th field (from 1) of `text` split at `separator`, or "".
std::string ExtractField(const std::string& text, const std::string& separator, int n);
// `text` as one word of a shell command line, in single quotes.
std::string ShellQuoted(const std::string& text);

}  // namespace rcv
