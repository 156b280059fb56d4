// Finding a search term in database text regardless of case, in place.
#include "library/folded_find.h"

#include <gtest/gtest.h>

#include <string>

#include "library/cp437_text.h"

namespace rcv::test {
namespace {

constexpr std::size_t npos = std::string_view::npos;

TEST(FoldedFindTest, FindsTheFirstPlaceInEitherCase) {
  const struct {
    const char* needle;
    std::string text;
    std::size_t from;
    std::size_t found;
  } cases[] = {
      {"tower", "118.1,A,Tower", 0, 8},
      {"TOWER", "118.1,A,tower; TOWER", 0, 8},
      {"tower", "118.1,A,tower; TOWER", 9, 15},
      {"tower", "118.1,A,tower", 9, npos},
      {"tower", "118.1,A,towe", 0, npos},  // cut short at the end
      {"tower", "towtowertower", 0, 3},    // a near miss first
      {"wx", "WWWWX", 0, 3},               // the rare byte repeats
      {"q", "AQ", 0, 1},
      {"2m", "144.5,M,2M net", 0, 8},          // digits: no case
      {"z\x81rich", "Z\x9ARICH Tower", 0, 0},  // ü found as Ü
      {"\x9A", "Z\x81rich", 0, 1},
      {"ab", "a\nb ab", 0, 4},
      {"", "abc", 1, 1},
      {"abc", "ab", 0, npos},
      {"abc", "abc", 4, npos},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FoldedFinder(c.needle).Find(c.text, c.from), c.found)
        << '"' << c.needle << "\" in \"" << c.text << "\" from " << c.from;
  }
}

TEST(FoldedFindTest, AgreesWithAPlainSearchOfFoldedText) {
  // Every needle from a short alphabet against every text of it: the rare
  // byte may be anywhere in the needle, and both spellings anywhere.
  const std::string alphabet = "aAb\x81\x9A";
  std::string text;
  for (int i = 0; i < 400; ++i) text += alphabet[(i * 7 + i / 5) % alphabet.size()];
  std::string folded = text;
  for (char& c : folded) c = static_cast<char>(FoldCase(static_cast<unsigned char>(c)));
  for (const char* needle : {"ab", "ba", "a\x81",
                             "\x81"
                             "b",
                             "aab",
                             "b\x9A"
                             "a",
                             "bbb"}) {
    const std::string folded_needle = FoldCase(needle);
    for (std::size_t from = 0; from < 40; from += 3) {
      EXPECT_EQ(FoldedFinder(needle).Find(text, from), folded.find(folded_needle, from))
          << needle << " from " << from;
    }
  }
}

}  // namespace
}  // namespace rcv::test
