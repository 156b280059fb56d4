// Self-contained text and file routines, with no dependence on the rest of
// the program.  Texts are byte strings; a "space" is byte 32 only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rcv {

// The text followed by spaces up to `width`; never shortened.
std::string PadRight(const std::string& text, int width);
// The text cut or followed by spaces to exactly `width` bytes.
std::string FixedWidth(const std::string& text, int width);
// No spaces at either end; inner runs of spaces become one.
std::string CollapseSpaces(const std::string& text);
// The n-th field (from 1) of `text` split at `separator`, or "".
std::string ExtractField(const std::string& text, const std::string& separator, int n);
// Whether `text` is nothing but white space (blank, tab, line end, ...).
bool AllWhiteSpace(std::string_view text);
// Whether every quote of a shell command line is closed (', ", `), and it
// does not end in an escaping backslash: whatever is put after it stays
// apart from it.
bool ShellQuotesClosed(std::string_view line);

}  // namespace rcv
