// One-key questions and the wait for any key, on scripted keys.
#include "screen/key_prompts.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/program_state.h"
#include "virtual_platform.h"

namespace rcv::test {
namespace {

class KeyPromptsTest : public ::testing::Test {
 protected:
  VirtualPlatform io;
  ProgramState s{io};
};

TEST_F(KeyPromptsTest, ReadChoiceKeyTakesAnAllowedKeyEnterOrEsc) {
  struct Case {
    const char* name;
    std::function<void(VirtualPlatform&)> keys;
    std::string allowed;
    std::string expected;
    bool escape;
  };
  const Case cases[] = {
      {"lower case letter", [](VirtualPlatform& v) { v.Type("y"); }, "YN", "Y", false},
      {"upper case letter", [](VirtualPlatform& v) { v.Type("N"); }, "YN", "N", false},
      {"other keys ignored", [](VirtualPlatform& v) { v.Type("x7 y"); }, "YN", "Y", false},
      {"Enter gives the default", [](VirtualPlatform& v) { v.Key("\r"); }, "YN", "N", false},
      {"Esc gives the default", [](VirtualPlatform& v) { v.Key("\x1B"); }, "YN", "N", true},
      {"ignored keys, then Esc", [](VirtualPlatform& v) { v.Type("q\x1B"); }, "YN", "N", true},
      // The Up arrow's scan code is 72, an 'H': the key must not answer.
      {"extended key ignored",
       [](VirtualPlatform& v) {
         v.Extended(72);
         v.Type("\r");
       },
       "HN", "N", false},
      {"key that comes later", [](VirtualPlatform& v) { v.KeyAt(v.now + 3.0, "y"); }, "YN", "Y",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.keys(io);
    s.EscapePressed = !c.escape;  // the flag must be set either way
    io.ShowCursor(false);
    EXPECT_EQ(ReadChoiceKey(s, c.allowed, "N"), c.expected);
    EXPECT_EQ(s.EscapePressed, c.escape);
    EXPECT_FALSE(io.screen.CursorVisible());
    EXPECT_EQ(io.KeysWaiting(), 0u);
  }
}

TEST_F(KeyPromptsTest, ReadChoiceKeyStopsAtTheAnswerAndLeavesTheScreenAlone) {
  io.MoveCursor(17, 33);
  io.Type("yn");
  EXPECT_EQ(ReadChoiceKey(s, "YN", "N"), "Y");
  EXPECT_EQ(io.KeysWaiting(), 1u);  // the next key is left for the next reader
  EXPECT_EQ(io.CursorRow(), 17);
  EXPECT_EQ(io.CursorColumn(), 33);
  EXPECT_EQ(io.screen.RowText(17), std::string(80, ' '));
}

TEST_F(KeyPromptsTest, ReadChoiceKeyShowsTheCursorWhileItWaits) {
  io.Type("x");  // ignored; then nothing more comes
  EXPECT_THROW(ReadChoiceKey(s, "YN", "N"), VirtualIdle);
  EXPECT_TRUE(io.screen.CursorVisible());
}

TEST_F(KeyPromptsTest, WaitForKeyTakesExactlyOneKeyOfAnyKind) {
  const std::function<void(VirtualPlatform&)> first_keys[] = {
      [](VirtualPlatform& v) { v.Type("a"); },
      [](VirtualPlatform& v) { v.Extended(72); },
      [](VirtualPlatform& v) { v.Extended(59); },  // F1
      [](VirtualPlatform& v) { v.Key("\x1B"); },
      [](VirtualPlatform& v) { v.KeyAt(v.now + 2.0, "\r"); },
  };
  for (std::size_t i = 0; i < std::size(first_keys); ++i) {
    SCOPED_TRACE(i);
    first_keys[i](io);
    io.KeyAt(io.now + 10.0, "z");  // the next reader's key
    WaitForKey(s);
    EXPECT_FALSE(s.EscapePressed);  // only questions and edits set the flag
    EXPECT_EQ(io.KeysWaiting(), 1u);
    io.now += 10.0;
    EXPECT_EQ(io.ReadKey(), "z");
  }
}

}  // namespace
}  // namespace rcv::test
