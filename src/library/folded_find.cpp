#include "library/folded_find.h"

#include <cstring>

#include "library/cp437_text.h"

namespace rcv {
namespace {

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

// The other byte that folds to the same as `b`, or `b` itself.
unsigned char OtherSpelling(unsigned char folded) {
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    if (byte != folded && FoldCase(byte) == folded) return byte;
  }
  return folded;
}

}  // namespace

FoldedFinder::FoldedFinder(std::string_view needle) : needle_(FoldCase(needle)) {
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
  // The next place of each spelling of the rare byte, found with memchr
  // and kept until passed, so that each part of the text is scanned once.
  const char* one = nullptr;
  const char* other = nullptr;
  bool one_done = false;
  bool other_done = rare_other_ == rare_one_;
  auto next = [end](const char* at, unsigned char byte) {
    return static_cast<const char*>(std::memchr(at, byte, static_cast<std::size_t>(end - at)));
  };
  for (const char* at = begin + from + rare_; at < end;) {
    if (!one_done && (one == nullptr || one < at)) {
      one = next(at, rare_one_);
      one_done = one == nullptr;
    }
    if (!other_done && (other == nullptr || other < at)) {
      other = next(at, rare_other_);
      other_done = other == nullptr;
    }
    const char* hit;
    if (one_done && other_done) return std::string_view::npos;
    if (one_done) {
      hit = other;
    } else if (other_done) {
      hit = one;
    } else {
      hit = one < other ? one : other;
    }
    const char* start = hit - rare_;
    if (static_cast<std::size_t>(end - start) < n) return std::string_view::npos;
    std::size_t i = 0;
    while (i < n && FoldCase(static_cast<unsigned char>(start[i])) ==
                        static_cast<unsigned char>(needle_[i])) {
      ++i;
    }
    if (i == n) return static_cast<std::size_t>(start - begin);
    at = hit + 1;
  }
  return std::string_view::npos;
}

}  // namespace rcv
