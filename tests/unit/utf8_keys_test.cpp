// Typed characters put together from a UTF-8 keyboard's bytes.
#include "platform/utf8_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace rcv::test {
namespace {

// The characters the bytes make, fed one at a time.
std::u32string Typed(Utf8Keys& keys, const std::string& bytes) {
  std::u32string typed;
  for (const char b : bytes) {
    // The cast makes bytes from 0x80 up reach Take as 128 to 255 rather than negative; Take yields
    // a character only once one is complete, so lead and continuation bytes add nothing by
    // themselves.
    if (const auto c = keys.Take(static_cast<unsigned char>(b))) typed += *c;
  }
  return typed;
}

TEST(Utf8KeysTest, BytesBecomeCharacters) {
  const struct {
    const char* name;
    std::string bytes;
    std::u32string typed;
  } cases[] = {
      {"ascii", "aZ\r\x1B\x7F", U"aZ\r\x1B\x7F"},
      {"two bytes", "z\xC3\xBC", U"zü"},
      {"three and four bytes", "\xE2\x95\x90\xF0\x9F\x93\xBB", U"═📻"},
      {"cut short by ascii",
       "\xC3"
       "a\xE2\x95"
       "b",
       U"ab"},
      {"cut short by a new character", "\xC3\xC3\xA9", U"é"},
      {"stray continuation",
       "\xBC"
       "a",
       U"a"},
      {"overlong",
       "\xC0\xAF\xE0\x80\xAF"
       "a",
       U"a"},
      {"surrogate",
       "\xED\xA0\x80"
       "a",
       U"a"},
      {"past U+10FFFF",
       "\xF4\x90\x80\x80\xF5"
       "a",
       U"a"},
  };
  for (const auto& c : cases) {
    // A fresh decoder for each case, so a half-built character left by one case cannot join the
    // next.
    Utf8Keys keys;
    EXPECT_EQ(Typed(keys, c.bytes), c.typed) << c.name;
  }
}

TEST(Utf8KeysTest, CharacterSplitBetweenReadsIsOneCharacter) {
  // One decoder across three reads: the pending 0xE2 and 0x95 stay inside it until 0x90 completes
  // ═.
  Utf8Keys keys;
  EXPECT_EQ(Typed(keys, "z\xE2"), U"z");
  EXPECT_EQ(Typed(keys, "\x95"), U"");
  EXPECT_EQ(Typed(keys,
                  "\x90"
                  "a"),
            U"═a");
}

}  // namespace
}  // namespace rcv::test
