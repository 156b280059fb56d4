// Finding a text inside a larger one regardless of case (FoldCase), in
// place: the text searched is neither copied nor folded.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rcv {

class FoldedFinder {
 public:
  // `needle` is folded here; it may be given in either case.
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

}  // namespace rcv
