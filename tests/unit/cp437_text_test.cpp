// Code page 437 beside UTF-8: the glyphs of its bytes, decoding its text,
// and telling well-formed UTF-8 from anything else.
#include "library/cp437_text.h"

#include <gtest/gtest.h>

#include <string>

namespace rcv::test {
namespace {

TEST(Cp437TextTest, WellFormedUtf8IsToldFromAnythingElse) {
  const struct {
    const char* name;
    std::string bytes;
    bool utf8;
  } cases[] = {
      {"ascii and controls", "Tower\t118,1\x15\x7F", true},
      {"letters", "Z\xC3\xBCrich \xC5\x81\xC3\xB3\x64\xC5\xBA \xD0\x9C", true},
      {"three and four bytes", "\xE2\x95\x90 \xE6\x97\xA5 \xF0\x9F\x93\xBB", true},
      {"empty", "", true},
      {"code page 437 line", "Z\x81rich \xCD\xBA", false},
      {"one bad byte spoils the line", "\xC3\xBC and \x81", false},
      {"overlong slash", "a\xC0\xAF", false},
      {"overlong three bytes", "\xE0\x80\xAF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"past U+10FFFF", "\xF4\x90\x80\x80", false},
      {"cut short at the end", "Z\xC3", false},
      {"lone continuation byte", "\xBC", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsUtf8(c.bytes), c.utf8) << c.name;
}

TEST(Cp437TextTest, EveryHighByteBecomesItsCharacterInUtf8) {
  EXPECT_EQ(Utf8FromCp437("Z\x81rich \xCD\xB0\xFF"),
            "Z\xC3\xBCrich \xE2\x95\x90\xE2\x96\x91\xC2\xA0");
  // Below 128 nothing changes, control bytes included: in a file they are
  // control characters, and ASCII files stay byte for byte what they were.
  std::string low;
  for (int b = 0; b < 128; ++b) low += static_cast<char>(b);
  EXPECT_EQ(Utf8FromCp437(low), low);
  for (int b = 128; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    const std::string utf8 = Utf8FromCp437(byte);
    EXPECT_TRUE(IsUtf8(utf8)) << b;
    EXPECT_GE(utf8.size(), 2u) << b;
    EXPECT_EQ(DecodeUtf8(utf8), Cp437ToUnicode(static_cast<unsigned char>(b))) << b;
    EXPECT_EQ(Cp437FromUnicode(Cp437ToUnicode(static_cast<unsigned char>(b))), b) << b;
  }
}

TEST(Cp437TextTest, GlyphsOfTheControlBytes) {
  const std::pair<unsigned char, char32_t> cases[] = {
      {0x01, U'☺'}, {0x14, U'¶'}, {0x15, U'§'}, {0x18, U'↑'}, {0x19, U'↓'},
      {0x1A, U'→'}, {0x1B, U'←'}, {0x0A, U'◙'}, {0x7F, U'⌂'}, {0x00, U' '},
  };
  for (const auto& [byte, glyph] : cases) EXPECT_EQ(Cp437ToUnicode(byte), glyph) << int{byte};
}

TEST(Cp437TextTest, UnicodeToCodePage437OnlyAboveAscii) {
  const std::pair<char32_t, int> cases[] = {
      {U'ü', 0x81}, {U'Ü', 0x9A}, {U'═', 0xCD}, {U'\u00A0', 0xFF}, {U'ß', 0xE1},
      {U'A', 0},    {U'€', 0},    {U'☺', 0},    {U'§', 0},         {0x110000, 0},
  };
  for (const auto& [c, byte] : cases) {
    EXPECT_EQ(Cp437FromUnicode(c), byte) << static_cast<unsigned>(c);
  }
}

}  // namespace
}  // namespace rcv::test
