// Self-contained text and file routines, with no dependence on the rest of
// the program.  Texts are UTF-8; widths count the columns of the screen
// (unicode_text.h); a "space" is character 32 only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rcv {

// The text followed by spaces up to `width`; never shortened.
std::string PadRight(const std::string& text, int width);
// The text cut or followed by spaces to exactly `width` columns.
std::string FixedWidth(const std::string& text, int width);
// No spaces at either end; inner runs of spaces become one.
std::string CollapseSpaces(const std::string& text);
// The n-th field (from 1) of `text` split at `separator`, or "".
std::string ExtractField(const std::string& text, const std::string& separator, int n);
// Three points, which every terminal shows.
inline constexpr char kEllipsis[] = "...";
// `text` when it fits in `width` columns, else its beginning and its end
// with kEllipsis between them, `width` in all (less a column where a wide
// character would not fit): a long path keeps its directory's start and
// the file's own name.
std::string ShortenMiddle(const std::string& text, std::size_t width);
// `name` followed by `rest` ("RCVDESK.DB" and ": Permission denied") in at
// most `width`: the name is shortened in the middle first, down to a few
// characters, so that the reason after it shows; then the end is cut.
std::string NameAndRest(const std::string& name, const std::string& rest, std::size_t width);
// Whether `text` is nothing but white space (blank, tab, line end, ...).
bool AllWhiteSpace(std::string_view text);
// Whether every quote of a shell command line is closed (', ", `), and it
// does not end in an escaping backslash: whatever is put after it stays
// apart from it.
bool ShellQuotesClosed(std::string_view line);

}  // namespace rcv
