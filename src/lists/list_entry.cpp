/*
 * Holds the helpers shared by the list readers. They read a whole list file, parse frequencies
 * into whole hertz, clean description text and format the database line that ImportList writes for
 * each entry.
 */
#include "lists/list_entry.h"

#include <charconv>
#include <cmath>

#include "library/cp437_text.h"
#include "platform/files.h"

namespace rcv {

namespace {

// Far more than any list of frequencies; a larger file is something else.
constexpr std::size_t kLargestList = 64 * 1024 * 1024;

constexpr double kMostHz = 1e12;
constexpr std::int64_t kLowestHz = 25'000'000;
constexpr std::int64_t kHighestHz = 1'999'999'999;

}  // namespace

std::string ReadListFile(const std::string& path, std::string& problem) {
  FileReader file;
  problem = Utf8FromCp437(file.Open(path));
  std::string text;
  char block[64 * 1024];
  // Reads 64 KiB blocks until a read returns nothing or a problem is set. The size check ends the
  // loop as soon as the text passes 64 MiB, and any problem clears the text, so callers get ""
  // together with the reason.
  while (problem.empty()) {
    const std::size_t got = file.Read(block, sizeof block, problem);
    problem = Utf8FromCp437(problem);
    if (got == 0) break;
    text.append(block, got);
    if (text.size() > kLargestList) problem = "too large for a frequency list";
  }
  if (!problem.empty()) text.clear();
  return text;
}

std::string_view TrimBlanks(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

std::string MhzText(std::int64_t hz) {
  std::string fraction = std::to_string(hz % 1'000'000);
  // Pads the remainder to six digits. 1000 Hz gives "1000", then "001000", and so "0.001000";
  // 146520000 gives "146.520000".
  fraction.insert(0, 6 - fraction.size(), '0');
  return std::to_string(hz / 1'000'000) + "." + fraction;
}

std::optional<std::int64_t> HzFromValue(double value, double unit) {
  const double hz = value * unit;
  // Values under half a hertz are refused so that rounding can never give 0.
  if (!std::isfinite(hz) || hz < 0.5 || hz > kMostHz) return std::nullopt;
  return static_cast<std::int64_t>(std::llround(hz));
}

std::optional<std::int64_t> HzFromText(std::string_view text, double unit) {
  text = TrimBlanks(text);
  // Digits and one point only: no sign, exponent, "inf" or hexadecimal.
  bool digit = false;
  int points = 0;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c != '.' || ++points > 1) {
      return std::nullopt;
    }
  }
  if (!digit) return std::nullopt;
  double value = 0;
  // The character check above leaves from_chars only digits and one point, and "146.52" with the
  // unit 1e6 becomes 146520000.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return HzFromValue(value, unit);
}

bool InReceiverRange(std::int64_t hz) { return hz >= kLowestHz && hz <= kHighestHz; }

std::string DescriptionText(std::string_view text) {
  std::string utf8 = IsUtf8(text) ? std::string(text) : Utf8FromCp437(text);
  for (char& c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes from 0x80 up are left alone, so UTF-8 sequences survive.
    if (byte < 0x20 || byte == 0x7F) c = ' ';
  }
  return std::string(TrimBlanks(utf8));
}

std::string JoinedText(const std::string& first, std::string_view separator,
                       const std::string& second) {
  if (first.empty()) return second;
  if (second.empty()) return first;
  return first + std::string(separator) + second;
}

std::string DatabaseLine(const ListEntry& entry) {
  return MhzText(entry.hz) + "," + entry.mode + "," + entry.description + "\r\n";
}

}  // namespace rcv
