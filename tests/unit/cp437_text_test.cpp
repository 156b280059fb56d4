// Code page 437 and UTF-8 at the edges: decoding file text, encoding names
// and descriptions, and the search's case folding.
#include "library/cp437_text.h"

#include <gtest/gtest.h>

#include <string>

namespace rcv::test {
namespace {

TEST(Cp437TextTest, FileTextIsDecodedWhenItIsUtf8) {
  const struct {
    const char* name;
    std::string file;
    std::string cp437;
  } cases[] = {
      {"ascii and controls", "Tower\t118,1\x15\x7F", "Tower\t118,1\x15\x7F"},
      {"letters", "Z\xC3\xBCrich \xC3\xA9\xC3\xB1\xC3\x85\xC3\x9F", "Z\x81rich \x82\xA4\x8F\xE1"},
      {"signs", "\xC2\xB0 \xC2\xBD \xC2\xA3 \xC2\xA0", "\xF8 \xAB \x9C \xFF"},
      {"three-byte glyphs", "\xE2\x95\x90\xE2\x96\x91\xE2\x88\x9E", "\xCD\xB0\xEC"},
      {"greek that code page 437 has", "\xCE\xB1\xCE\xA3\xCF\x80", "\xE0\xE4\xE3"},
      {"missing from code page 437", "5\xE2\x82\xAC \xE6\x97\xA5 \xF0\x9F\x93\xBB", "5? ? ?"},
      // Their only place in code page 437 is among the control bytes.
      {"glyphs of control bytes", "\xC2\xA7\xC2\xB6\xE2\x98\xBA", "???"},
      // Not UTF-8: code page 437 already, byte for byte.
      {"code page 437 line", "Z\x81rich \xCD\xBA", "Z\x81rich \xCD\xBA"},
      {"one bad byte spoils the line", "\xC3\xBC and \x81", "\xC3\xBC and \x81"},
      {"overlong slash", "a\xC0\xAF", "a\xC0\xAF"},
      {"overlong three bytes", "\xE0\x80\xAF", "\xE0\x80\xAF"},
      {"surrogate", "\xED\xA0\x80", "\xED\xA0\x80"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "\xF4\x90\x80\x80"},
      {"cut short at the end", "Z\xC3", "Z\xC3"},
      {"lone continuation byte", "\xBC", "\xBC"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Cp437FromUtf8(c.file), c.cp437) << c.name;
}

TEST(Cp437TextTest, EveryHighByteGoesOutAsUtf8AndComesBack) {
  EXPECT_EQ(Utf8FromCp437("Z\x81rich \xCD\xB0\xFF"),
            "Z\xC3\xBCrich \xE2\x95\x90\xE2\x96\x91\xC2\xA0");
  // Below 128 nothing changes, control bytes included: ASCII files stay
  // byte for byte what they were.
  std::string low;
  for (int b = 0; b < 128; ++b) low += static_cast<char>(b);
  EXPECT_EQ(Utf8FromCp437(low), low);
  for (int b = 128; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    const std::string utf8 = Utf8FromCp437(byte);
    EXPECT_TRUE(IsUtf8(utf8)) << b;
    EXPECT_GE(utf8.size(), 2u) << b;
    EXPECT_EQ(Cp437FromUtf8(utf8), byte) << b;
    EXPECT_EQ(Cp437FromUnicode(Cp437ToUnicode(static_cast<unsigned char>(b))), b) << b;
  }
}

// The control bytes kept in files, shown as glyphs on the screen, and as
// glyphs but for the line feed in lines printed on a terminal; every other
// byte the same in all three.
TEST(Cp437TextTest, ControlBytesAsEachPlaceNeedsThem) {
  const struct {
    const char* name;
    std::string cp437;
    std::string kept;
    std::string glyphs;
    std::string lines;
  } cases[] = {
      {"smiley", "\x01", "\x01", "\u263A", "\u263A"},
      {"section and pilcrow", "\x15\x14", "\x15\x14", "\u00A7\u00B6", "\u00A7\u00B6"},
      {"arrows", "\x18\x19\x1A\x1B", "\x18\x19\x1A\x1B", "\u2191\u2193\u2192\u2190",
       "\u2191\u2193\u2192\u2190"},
      {"line feed", "a\nb", "a\nb", "a\u25D9b", "a\nb"},
      {"carriage return", "\r", "\r", "\u266A", "\u266A"},
      {"zero byte", std::string(1, '\0'), std::string(1, '\0'), " ", " "},
      {"delete", "\x7F", "\x7F", "\u2302", "\u2302"},
      {"printable ASCII", " ~Az", " ~Az", " ~Az", " ~Az"},
      {"high bytes", "\x81\xCD", "\u00FC\u2550", "\u00FC\u2550", "\u00FC\u2550"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf8FromCp437(c.cp437, ControlBytes::kKept), c.kept);
    EXPECT_EQ(Utf8FromCp437(c.cp437), c.kept);  // files are the default
    EXPECT_EQ(Utf8FromCp437(c.cp437, ControlBytes::kGlyphs), c.glyphs);
    EXPECT_EQ(Utf8FromCp437(c.cp437, ControlBytes::kGlyphsButLineFeed), c.lines);
  }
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

TEST(Cp437TextTest, FoldingTakesAtoZAndTheLettersWithACapital) {
  // Small and capital: ü é ä ö å æ ç ñ, and a to z.
  const std::pair<int, int> pairs[] = {{0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E}, {0x94, 0x99},
                                       {0x86, 0x8F}, {0x91, 0x92}, {0x87, 0x80}, {0xA4, 0xA5},
                                       {'a', 'A'},   {'z', 'Z'}};
  for (const auto& [small, capital] : pairs) {
    EXPECT_EQ(FoldCase(static_cast<unsigned char>(small)), capital) << small;
    EXPECT_EQ(FoldCase(static_cast<unsigned char>(capital)), capital) << capital;
  }
  int folded = 0;
  for (int b = 0; b < 256; ++b) folded += FoldCase(static_cast<unsigned char>(b)) != b;
  EXPECT_EQ(folded, 26 + 8);  // nothing else: á, ß, ÿ have no capital here
  EXPECT_EQ(FoldCase("z\x81rich \xE1@[`{"), "Z\x9ARICH \xE1@[`{");
}

}  // namespace
}  // namespace rcv::test
