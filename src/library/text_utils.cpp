#include "library/text_utils.h"

#include <algorithm>

#include "library/unicode_text.h"

namespace rcv {

std::string PadRight(const std::string& text, int width) {
  const int length = DisplayWidth(text);
  if (width <= length) return text;  // never shortened
  return text + std::string(static_cast<std::size_t>(width - length), ' ');
}

std::string FixedWidth(const std::string& text, int width) {
  // A wide character that would reach past the width leaves a blank.
  return PadRight(std::string(CutToWidth(text, width)), width);
}

std::string CollapseSpaces(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const std::size_t last = text.find_last_not_of(' ');
  std::string result;
  int run = 0;
  for (std::size_t i = first; i <= last; ++i) {
    if (text[i] == ' ') {
      if (++run == 1) result += ' ';
    } else {
      run = 0;
      result += text[i];
    }
  }
  return result;
}

std::string ExtractField(const std::string& text, const std::string& separator, int n) {
  // No caller splits at an empty separator; there is no field to give.
  if (separator.empty() || n < 1) return {};
  // The appended separator ends the last field like the others.
  const std::string work = text + separator;
  std::size_t start = 0;
  std::size_t found = std::string::npos;
  for (int count = 1;; ++count) {
    found = work.find(separator, start);
    if (found == std::string::npos) return {};
    if (count == n) break;
    // The next field starts one byte after the separator's first byte.
    start = found + 1;
  }
  return work.substr(start, found - start);
}

std::string ShortenMiddle(const std::string& text, std::size_t width) {
  const std::size_t mark = sizeof kEllipsis - 1;
  const auto columns = static_cast<int>(width);
  if (static_cast<std::size_t>(DisplayWidth(text)) <= width) return text;
  if (width <= mark) return std::string(CutToWidth(text, columns));
  const auto kept = static_cast<int>(width - mark);
  const int tail = kept / 2;
  return std::string(CutToWidth(text, kept - tail)) + kEllipsis +
         std::string(LastColumns(text, tail));
}

std::string NameAndRest(const std::string& name, const std::string& rest, std::size_t width) {
  // Enough of a name to know it again.
  constexpr std::size_t kShortestName = 12;
  const auto name_width = static_cast<std::size_t>(DisplayWidth(name));
  const auto rest_width = static_cast<std::size_t>(DisplayWidth(rest));
  std::string shown = name;
  if (name_width + rest_width > width) {
    const std::size_t room = rest_width < width ? width - rest_width : 0;
    shown = ShortenMiddle(name, std::max(room, std::min(name_width, kShortestName)));
  }
  return std::string(CutToWidth(shown + rest, static_cast<int>(width)));
}

bool AllWhiteSpace(std::string_view text) {
  return text.find_first_not_of(" \t\n\v\f\r") == std::string_view::npos;
}

bool ShellQuotesClosed(std::string_view line) {
  char open = 0;  // the quote in force, 0 outside quotes
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (open == '\'') {
      if (c == '\'') open = 0;
    } else if (c == '\\') {
      if (++i == line.size()) return false;  // it would escape what follows
    } else if (c == open) {
      open = 0;
    } else if (open == 0 && (c == '\'' || c == '"' || c == '`')) {
      open = c;
    } else if (open == '"' && c == '`') {
      // A command substitution inside double quotes has quotes of its own.
      const std::size_t end = line.find('`', i + 1);
      if (end == std::string_view::npos) return false;
      i = end;
    }
  }
  return open == 0;
}

}  // namespace rcv
