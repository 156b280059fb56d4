// Finding a text inside a larger one in place, without copying or folding
// the text searched: an ASCII text regardless of case, or any one of a few
// byte strings (the spellings of a character).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rcv {

class FoldedFinder {
 public:
  // `needle` is ASCII, given in either case; its letters match either case.
  explicit FoldedFinder(std::string_view needle);

  // Where the first occurrence at or after `from` begins, or npos.
  std::size_t Find(std::string_view text, std::size_t from = 0) const;

 private:
  std::string needle_;  // folded
  // The byte of the needle that is looked for first, chosen for being rare
  // in database text, and its two spellings (equal for a byte without case).
  std::size_t rare_ = 0;
  unsigned char rare_one_ = 0;
  unsigned char rare_other_ = 0;
};

class SpellingFinder {
 public:
  // None of `spellings` is empty.
  explicit SpellingFinder(std::vector<std::string> spellings);

  // Where the occurrence of a spelling that ends first, at or after
  // `from`, begins; npos when there is none.
  std::size_t Find(std::string_view text, std::size_t from = 0) const;

 private:
  std::vector<std::string> spellings_;
  // The last bytes of the spellings, each looked for on its own.
  std::vector<unsigned char> last_bytes_;
};

}  // namespace rcv
