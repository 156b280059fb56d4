// Finding a search term in database text in place: an ASCII term in either
// case, or any spelling of a character.
#include "library/folded_find.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
      {"2m", "144.5,M,2M net", 0, 8},     // digits: no case
      {"rich", "Z\xC3\xBCRICH", 0, 3},    // beside bytes outside ASCII
      {"a", "\xC3\xA1\xC3\x81 a", 0, 5},  // á and Á are no a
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

std::string AsciiFolded(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

TEST(FoldedFindTest, AgreesWithAPlainSearchOfFoldedText) {
  // Every needle from a short alphabet against every text of it: the rare
  // byte may be anywhere in the needle, and both spellings anywhere.
  const std::string alphabet = "aAbBz";
  std::string text;
  for (int i = 0; i < 400; ++i) text += alphabet[(i * 7 + i / 5) % alphabet.size()];
  const std::string folded = AsciiFolded(text);
  for (const char* needle : {"ab", "ba", "az", "zb", "aab", "bza", "bbb"}) {
    for (std::size_t from = 0; from < 40; from += 3) {
      EXPECT_EQ(FoldedFinder(needle).Find(text, from), folded.find(AsciiFolded(needle), from))
          << needle << " from " << from;
    }
  }
}

TEST(SpellingFinderTest, FindsAnySpelling) {
  const std::vector<std::string> l = {"\xC5\x82", "\xC5\x81"};  // ł Ł
  const std::vector<std::string> ae = {"\xC3\xA6", "\xC3\x86", "\x91",
                                       "\x92"};  // æ Æ, and in code page 437
  const struct {
    const std::vector<std::string>* spellings;
    std::string text;
    std::size_t from;
    std::size_t found;
  } cases[] = {
      {&l, "118.1,A,\xC5\x81\xC3\xB3\x64\xC5\xBA", 0, 8},  // Łódź
      {&l, "x \xC5\x82\xC3\xB3\x64\xC5\xBA", 0, 2},        // łódź
      {&l, "\xC5\x82x\xC5\x81", 1, 3},
      {&l, "\xD1\x81\xD1\x82", 0, npos},  // с and т end in the same bytes
      {&l, "\xC5", 0, npos},
      {&l, "\x82\xC5\x82", 0, 1},  // a spelling begins no earlier than `from`
      {&ae, "H\x92KON", 0, 1},     // code page 437
      {&ae, "H\xC3\x86KON", 0, 1},
      {&ae, "", 0, npos},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SpellingFinder(*c.spellings).Find(c.text, c.from), c.found)
        << c.text << " from " << c.from;
  }
}

TEST(SpellingFinderTest, AgreesWithAPlainSearchForEachSpelling) {
  const std::vector<std::string> spellings = {"ab", "b", "ca"};
  const std::string alphabet = "abcx";
  std::string text;
  for (int i = 0; i < 300; ++i) text += alphabet[(i * 5 + i / 7) % alphabet.size()];
  for (std::size_t from = 0; from < 60; ++from) {
    // The spelling that ends first wins; its start is where it begins.
    std::size_t end = npos;
    std::size_t start = npos;
    for (const std::string& s : spellings) {
      const std::size_t at = text.find(s, from);
      if (at != npos &&
          (end == npos || at + s.size() < end || (at + s.size() == end && at < start))) {
        end = at + s.size();
        start = at;
      }
    }
    EXPECT_EQ(SpellingFinder(spellings).Find(text, from), start) << "from " << from;
  }
}

}  // namespace
}  // namespace rcv::test
