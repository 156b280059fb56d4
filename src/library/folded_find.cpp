#include "library/folded_find.h"

#include <algorithm>
#include <cstring>

namespace rcv {
namespace {

unsigned char FoldAscii(unsigned char byte) {
  return byte >= 'a' && byte <= 'z' ? static_cast<unsigned char>(byte - 'a' + 'A') : byte;
}

unsigned char OtherSpelling(unsigned char folded) {
  return folded >= 'A' && folded <= 'Z' ? static_cast<unsigned char>(folded - 'A' + 'a') : folded;
}

// How common a (folded) byte is in a database of frequencies and station
// names, higher for more common: every line has digits, a point and
// commas; the letters follow their frequency in English.
int Commonness(unsigned char folded) {
  constexpr std::string_view kLettersByFrequency = "ZQXJKVBPYGFWMUCLDRHSNIOATE";
  if (folded == ' ' || folded == ',' || folded == '.' || (folded >= '0' && folded <= '9')) {
    return 100;
  }
  const std::size_t letter = kLettersByFrequency.find(static_cast<char>(folded));
  if (letter != std::string_view::npos) return 10 + static_cast<int>(letter);
  return folded < 0x80 ? 5 : 0;
}

// The next place of a byte at or after `at`, found with memchr and kept
// until passed, so that each part of the text is scanned once per byte.
struct Stream {
  unsigned char byte;
  const char* next = nullptr;
  bool done = false;

  const char* At(const char* at, const char* end) {
    if (!done && (next == nullptr || next < at)) {
      next = static_cast<const char*>(std::memchr(at, byte, static_cast<std::size_t>(end - at)));
      done = next == nullptr;
    }
    return done ? nullptr : next;
  }
};

}  // namespace

FoldedFinder::FoldedFinder(std::string_view needle) : needle_(needle) {
  for (char& c : needle_) c = static_cast<char>(FoldAscii(static_cast<unsigned char>(c)));
  for (std::size_t i = 1; i < needle_.size(); ++i) {
    const auto b = static_cast<unsigned char>(needle_[i]);
    if (Commonness(b) < Commonness(static_cast<unsigned char>(needle_[rare_]))) rare_ = i;
  }
  if (!needle_.empty()) {
    rare_one_ = static_cast<unsigned char>(needle_[rare_]);
    rare_other_ = OtherSpelling(rare_one_);
  }
}

std::size_t FoldedFinder::Find(std::string_view text, std::size_t from) const {
  const std::size_t n = needle_.size();
  if (from > text.size() || text.size() - from < n) return std::string_view::npos;
  if (n == 0) return from;
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  Stream one{rare_one_};
  Stream other{rare_other_};
  other.done = rare_other_ == rare_one_;
  for (const char* at = begin + from + rare_; at < end;) {
    const char* first = one.At(at, end);
    const char* second = other.At(at, end);
    if (first == nullptr && second == nullptr) return std::string_view::npos;
    const char* hit =
        first == nullptr ? second : (second == nullptr ? first : std::min(first, second));
    const char* start = hit - rare_;
    if (static_cast<std::size_t>(end - start) < n) return std::string_view::npos;
    std::size_t i = 0;
    while (i < n && FoldAscii(static_cast<unsigned char>(start[i])) ==
                        static_cast<unsigned char>(needle_[i])) {
      ++i;
    }
    if (i == n) return static_cast<std::size_t>(start - begin);
    at = hit + 1;
  }
  return std::string_view::npos;
}

SpellingFinder::SpellingFinder(std::vector<std::string> spellings)
    : spellings_(std::move(spellings)) {
  for (const std::string& spelling : spellings_) {
    const auto last = static_cast<unsigned char>(spelling.back());
    if (std::find(last_bytes_.begin(), last_bytes_.end(), last) == last_bytes_.end()) {
      last_bytes_.push_back(last);
    }
  }
}

std::size_t SpellingFinder::Find(std::string_view text, std::size_t from) const {
  if (from > text.size() || spellings_.empty()) return std::string_view::npos;
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  std::vector<Stream> streams;
  streams.reserve(last_bytes_.size());
  for (const unsigned char byte : last_bytes_) streams.push_back(Stream{byte});
  for (const char* at = begin + from; at < end;) {
    const char* hit = nullptr;
    for (Stream& stream : streams) {
      const char* next = stream.At(at, end);
      if (next != nullptr && (hit == nullptr || next < hit)) hit = next;
    }
    if (hit == nullptr) return std::string_view::npos;
    // The spellings that end at the hit, the shortest start first.
    std::size_t found = std::string_view::npos;
    for (const std::string& spelling : spellings_) {
      const std::size_t length = spelling.size();
      if (static_cast<unsigned char>(spelling.back()) != static_cast<unsigned char>(*hit)) continue;
      if (static_cast<std::size_t>(hit + 1 - (begin + from)) < length) continue;
      const char* start = hit + 1 - length;
      if (std::memcmp(start, spelling.data(), length) != 0) continue;
      found = std::min(found, static_cast<std::size_t>(start - begin));
    }
    if (found != std::string_view::npos) return found;
    at = hit + 1;
  }
  return std::string_view::npos;
}

}  // namespace rcv
