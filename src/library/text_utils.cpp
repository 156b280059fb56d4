#include "library/text_utils.h"

namespace rcv {

std::string PadRight(const std::string& text, int width) {
  const auto length = static_cast<long>(text.size());
  if (width <= length) return text;  // never shortened
  return text + std::string(static_cast<std::size_t>(width - length), ' ');
}

std::string FixedWidth(const std::string& text, int width) {
  const std::size_t size = width > 0 ? static_cast<std::size_t>(width) : 0;
  std::string fixed = text.substr(0, size);
  fixed.resize(size, ' ');
  return fixed;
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

std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) {
    // A quote ends the quoting, comes escaped, and the quoting goes on.
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return quoted + "'";
}

}  // namespace rcv
