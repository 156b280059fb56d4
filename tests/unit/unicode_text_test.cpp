// Text as the program holds it: decoded from files of either kind,
// normalised, measured and cut in screen columns, and case-folded for the
// search.  The folding and the shortcut past normalisation are checked
// against the Unicode data files Debian ships.
#include "library/unicode_text.h"

#include <gtest/gtest.h>
#include <utf8proc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "library/cp437_text.h"
#include "library/text_utils.h"

namespace rcv::test {
namespace {

std::string Utf8(char32_t c) {
  std::string out;
  AppendUtf8(out, c);
  return out;
}

TEST(UnicodeTextTest, FileTextIsUtf8WhenWellFormedElseCodePage437) {
  const struct {
    const char* name;
    std::string bytes;
    std::string text;
  } cases[] = {
      {"ascii and controls", "Tower\t118,1\x15\x7F", "Tower\t118,1\x15\x7F"},
      {"Latin-2 and Cyrillic", "Łódź Tower Москва", "Łódź Tower Москва"},
      {"what code page 437 lacks", "5€ 日 📻", "5€ 日 📻"},
      // Code page 437 had these only among its control bytes: now they stay.
      {"glyphs of control bytes", "§¶☺↑", "§¶☺↑"},
      {"decomposed letters are composed", "Zu\u0308rich Lo\u0301dz", "Zürich Lódz"},
      {"a mark on no composed letter stays", "q\u0303", "q\u0303"},
      {"the Kelvin sign is a K", "\u212A", "K"},
      // Not UTF-8: code page 437, byte for byte, control bytes kept.
      {"code page 437 line", "Z\x81rich \xCD\xBA\x01", "Zürich ═║\x01"},
      {"one bad byte spoils the line", "\xC3\xBC and \x81", "├╝ and ü"},
      {"overlong slash", "a\xC0\xAF", "a└»"},
      {"surrogate", "\xED\xA0\x80", "φáÇ"},
      {"cut short at the end", "Z\xC3", "Z├"},
      {"lone continuation byte", "\xBC", "╝"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TextFromBytes(c.bytes), c.text) << c.name;
}

// Widths count columns: a wide East Asian character 2, a combining mark 0;
// a cut never splits a character nor parts it from its marks.
TEST(UnicodeTextTest, WidthsAndCuts) {
  const struct {
    const char* name;
    std::string text;
    int width;
    int cut_to;
    std::string cut;
    std::string fixed;  // FixedWidth(text, cut_to)
  } cases[] = {
      {"ASCII", "Tower", 5, 3, "Tow", "Tow"},
      {"ASCII filled", "AM", 2, 5, "AM", "AM   "},
      {"Latin-2", "Łódź Tower", 10, 2, "Łó", "Łó"},
      {"Cyrillic", "Москва", 6, 3, "Мос", "Мос"},
      {"CJK", "北京首都", 8, 4, "北京", "北京"},
      {"CJK cut inside a character", "北京首都", 8, 5, "北京", "北京 "},
      {"CJK and ASCII", "東京 Tower", 10, 1, "", " "},
      {"combining mark", "q\u0303x", 2, 1, "q\u0303", "q\u0303"},
      {"marks stay with their letter", "aq\u0303\u0323", 2, 2, "aq\u0303\u0323", "aq\u0303\u0323"},
      {"emoji", "📻 radio", 8, 1, "", " "},
      {"emoji whole", "📻 radio", 8, 3, "📻 ", "📻 "},
      {"control characters show as one glyph each", "\x01\x02", 2, 1, "\x01", "\x01"},
      {"empty", "", 0, 2, "", "  "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DisplayWidth(c.text), c.width);
    EXPECT_EQ(CutToWidth(c.text, c.cut_to), c.cut);
    EXPECT_EQ(FixedWidth(c.text, c.cut_to), c.fixed);
    EXPECT_EQ(DisplayWidth(FixedWidth(c.text, c.cut_to)), c.cut_to);
    EXPECT_EQ(DisplayWidth(PadRight(c.text, 12)), std::max(12, c.width));
  }
}

TEST(UnicodeTextTest, LastCharacterTakesItsMarksAlong) {
  const std::pair<std::string, std::string> cases[] = {
      {"ab", "a"}, {"Łó", "Ł"}, {"北京", "北"}, {"aq\u0303\u0323", "a"}, {"📻", ""}, {"", ""},
  };
  for (const auto& [text, rest] : cases) {
    EXPECT_EQ(text.substr(0, LastCharacterStart(text)), rest) << text;
  }
}

TEST(UnicodeTextTest, FoldingMakesEverySpellingOfALetterMeet) {
  const struct {
    std::string one;
    std::string other;
    bool same;
  } cases[] = {
      {"łódź", "ŁÓDŹ", true},
      {"москва", "МОСКВА", true},
      {"Zürich", "ZÜRICH", true},
      {"σίσυφος", "ΣΊΣΥΦΟΣ", true},  // the final sigma too
      {"straße", "STRAẞE", true},
      {"ſ", "S", true},
      {"\u212A", "k", true},         // Kelvin sign
      {"ǆ", "ǅ", true},              // title case
      {"ꭰ", "Ꭰ", true},            // Cherokee folds to its capitals
      {"straße", "STRASSE", false},  // simple folding: one character for one
      {"İ", "i", false},             // the Turkish dotted capital stays
      {"tower", "towers", false},
  };
  for (const auto& c : cases) {
    const std::string one = FoldCase(TextFromBytes(c.one));
    const std::string other = FoldCase(TextFromBytes(c.other));
    EXPECT_EQ(one == other, c.same) << c.one << " / " << c.other;
  }
  EXPECT_EQ(FoldCase(std::string("TOWER 2M, Tower")), "tower 2m, tower");
}

// The folding is exactly Unicode's simple case folding (statuses C and S).
TEST(UnicodeTextTest, FoldingIsUnicodeSimpleCaseFolding) {
  std::ifstream data("/usr/share/unicode/CaseFolding.txt");
  ASSERT_TRUE(data) << "CaseFolding.txt missing: tools/install-deps.sh installs unicode-data";
  std::map<char32_t, char32_t> folding;
  for (std::string line; std::getline(data, line);) {
    unsigned from = 0;
    unsigned to = 0;
    char status = 0;
    if (std::sscanf(line.c_str(), "%x; %c; %x", &from, &status, &to) == 3 &&
        (status == 'C' || status == 'S')) {
      folding[from] = to;
    }
  }
  ASSERT_GT(folding.size(), 1000u);
  int wrong = 0;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const auto found = folding.find(c);
    const char32_t want = found == folding.end() ? c : found->second;
    if (FoldCase(c) != want && ++wrong <= 10) {
      ADD_FAILURE() << std::hex << "U+" << static_cast<unsigned>(c) << " folds to U+"
                    << static_cast<unsigned>(FoldCase(c)) << ", not U+"
                    << static_cast<unsigned>(want);
    }
  }
}

// The shortcut past normalisation is taken only for text that is
// normalised already: every character that Unicode marks as not, or maybe,
// in normal form is caught; and such a character is normalised, behind a
// letter, as utf8proc normalises the whole text.
TEST(UnicodeTextTest, EveryCharacterThatMayChangeIsNormalized) {
  std::ifstream data("/usr/share/unicode/DerivedNormalizationProps.txt");
  ASSERT_TRUE(data) << "DerivedNormalizationProps.txt missing: unicode-data";
  std::set<char32_t> may_change;
  for (std::string line; std::getline(data, line);) {
    if (line.empty() || line[0] == '#' || line.find("; NFC_QC;") == std::string::npos) continue;
    unsigned first = 0;
    unsigned last = 0;
    if (std::sscanf(line.c_str(), "%x..%x", &first, &last) != 2) last = first;
    for (unsigned c = first; c <= last; ++c) may_change.insert(c);
  }
  ASSERT_GT(may_change.size(), 1000u);
  int wrong = 0;
  for (const char32_t c : may_change) {
    if (!MayChangeWhenNormalized(c) && ++wrong <= 10) {
      ADD_FAILURE() << std::hex << "U+" << static_cast<unsigned>(c) << " passes for normalised";
    }
    for (const std::string& before : {std::string(), std::string("a"), std::string("o")}) {
      const std::string text = before + Utf8(c);
      utf8proc_uint8_t* expected =
          utf8proc_NFC(reinterpret_cast<const utf8proc_uint8_t*>(text.c_str()));
      ASSERT_NE(expected, nullptr);
      const std::string want(reinterpret_cast<const char*>(expected));
      std::free(expected);
      if (TextFromBytes(text) != want && ++wrong <= 10) {
        ADD_FAILURE() << std::hex << "U+" << static_cast<unsigned>(c) << " after " << before;
      }
    }
  }
}

std::set<std::string> SpellingSet(char32_t c) {
  const std::vector<std::string> spellings = Spellings(c);
  return {spellings.begin(), spellings.end()};
}

TEST(UnicodeTextTest, SpellingsOfACharacterInEitherKindOfFile) {
  using Set = std::set<std::string>;
  EXPECT_EQ(SpellingSet(U'ł'), (Set{"ł", "Ł"}));
  EXPECT_EQ(SpellingSet(U'м'), (Set{"м", "М"}));
  EXPECT_EQ(SpellingSet(U't'), (Set{"t", "T"}));
  EXPECT_EQ(SpellingSet(U's'), (Set{"s", "S", "ſ"}));
  EXPECT_EQ(SpellingSet(U'æ'), (Set{"æ", "Æ", "\x91", "\x92"}));  // and in code page 437
  EXPECT_EQ(SpellingSet(U'σ'), (Set{"σ", "ς", "Σ", "\xE5", "\xE4"}));
  // Normalisation makes these out of others: no short list.
  EXPECT_EQ(SpellingSet(U'ó'), Set{});  // o and a mark
  EXPECT_EQ(SpellingSet(U'k'), Set{});  // the Kelvin sign
  EXPECT_EQ(SpellingSet(U';'), Set{});  // the Greek question mark
  EXPECT_EQ(SpellingSet(U'\u0301'), Set{});
  EXPECT_EQ(SpellingSet(U'한'), Set{});  // Hangul syllables are made of jamo
}

// What the search's prefilter relies on: a line that holds a character
// once decoded, normalised and folded holds one of its spellings byte for
// byte.  Every character as a line of UTF-8, alone, decomposed, and with
// marks after it; and every byte of code page 437 as a line of its own.
TEST(UnicodeTextTest, ALineHoldingACharacterHoldsOneOfItsSpellings) {
  auto check = [](const std::string& line) {
    const std::string folded = FoldCase(TextFromBytes(line));
    for (std::size_t at = 0; at < folded.size();) {
      const Character ch = CharacterAt(folded, at);
      at += ch.length;
      const std::vector<std::string> spellings = Spellings(ch.c);
      if (spellings.empty()) continue;
      const bool held = std::any_of(spellings.begin(), spellings.end(), [&](const std::string& s) {
        return line.find(s) != std::string::npos;
      });
      if (!held) return false;
    }
    return true;
  };
  int wrong = 0;
  for (char32_t c = 0x80; c < 0x30000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    utf8proc_uint8_t* decomposed =
        utf8proc_NFD(reinterpret_cast<const utf8proc_uint8_t*>(Utf8(c).c_str()));
    ASSERT_NE(decomposed, nullptr);
    const std::string letter_and_marks(reinterpret_cast<const char*>(decomposed));
    std::free(decomposed);
    for (const std::string& line :
         {Utf8(c), letter_and_marks, Utf8(c) + Utf8(0x0323) + Utf8(0x0332)}) {
      if (!check(line) && ++wrong <= 10) {
        ADD_FAILURE() << std::hex << "U+" << static_cast<unsigned>(c) << " as " << line;
      }
    }
  }
  for (int b = 0x80; b < 0x100; ++b) {
    EXPECT_TRUE(check(std::string(1, static_cast<char>(b)))) << b;
  }
}

TEST(UnicodeTextTest, LineFolderKeepsTextAndFoldedTwin) {
  const struct {
    const char* name;
    std::string bytes;
    bool cp437;
    std::string text;
    std::string folded;
  } cases[] = {
      {"ASCII", "Tower 2M", false, "Tower 2M", "tower 2m"},
      {"ASCII beside the capitals", "@AZ[`az{ 09 \x7F\x01", false, "@AZ[`az{ 09 \x7F\x01",
       "@az[`az{ 09 \x7F\x01"},
      {"capitals in eights and alone", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", false,
       "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz"},
      {"UTF-8", "Łódź Tower Москва", false, "Łódź Tower Москва", "łódź tower москва"},
      {"decomposed", "Lo\u0301dz\u0301", false, "Lódź", "lódź"},
      {"a byte that is no UTF-8", "Z\x81RICH \xD0\x9C", false, "ZüRICH ╨£", "zürich ╨£"},
      {"a line of code page 437", "Z\x81RICH", true, "ZüRICH", "zürich"},
      {"a mark, then a byte that is no UTF-8", "o\xCC\x81\x81", false, "o╠üü", "o╠üü"},
      {"the Kelvin sign", "\u212A", false, "K", "k"},
      {"the long s, of two bytes, folds to one", "Ma\u017Ft", false, "Ma\u017Ft", "mast"},
  };
  LineFolder folder;  // one folder for all: nothing stays from line to line
  for (const auto& c : cases) {
    folder.Take(c.bytes, c.cp437);
    EXPECT_EQ(folder.Text(), c.text) << c.name;
    EXPECT_EQ(folder.Folded(), c.folded) << c.name;
  }
}

// The line folder's quick ways give what FoldCase gives, for every
// character.
TEST(UnicodeTextTest, LineFolderFoldsEveryCharacterAsFoldCase) {
  LineFolder folder;
  int wrong = 0;
  for (char32_t c = 0x80; c < 0x30000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const std::string line = "A" + Utf8(c);
    folder.Take(line);
    if (folder.Folded() != FoldCase(TextFromBytes(line)) && ++wrong <= 10) {
      ADD_FAILURE() << std::hex << "U+" << static_cast<unsigned>(c);
    }
  }
}

}  // namespace
}  // namespace rcv::test
