// Escape sequences from the terminal: a lone Esc is Esc, anything that
// follows it at once makes one key that does nothing.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "platform/linux_terminal.h"

namespace rcv::test {
namespace {

// What curses would deliver after the Esc: characters and key codes, and
// where `kGap` stands a pause shorter than the Esc delay (a read that does
// not wait finds nothing there, one that waits reads on past it).
struct Scripted {
  std::deque<KeyInput> inputs;
  std::deque<KeyInput> put_back;

  KeyInput Next(bool wait) {
    if (!put_back.empty()) {
      const KeyInput k = put_back.front();
      put_back.pop_front();
      return k;
    }
    if (!inputs.empty() && inputs.front().kind == KeyInput::kNone) {
      inputs.pop_front();
      if (!wait) return {};
    }
    if (inputs.empty()) return {};
    const KeyInput k = inputs.front();
    inputs.pop_front();
    return k;
  }

  bool Read() {
    return ReadEscapeSequence([this](bool wait) { return Next(wait); },
                              [this](KeyInput k) { put_back.push_front(k); });
  }

  // What is left for the ordinary key reading afterwards.
  std::string Rest() {
    std::string rest;
    for (KeyInput k = Next(false); k.kind != KeyInput::kNone; k = Next(false)) {
      rest += k.kind == KeyInput::kCode ? "<code>" : std::string(1, static_cast<char>(k.value));
    }
    return rest;
  }
};

KeyInput Ch(char c) { return {KeyInput::kCharacter, static_cast<unsigned char>(c)}; }
constexpr KeyInput kGap{};

std::deque<KeyInput> Chars(const std::string& text) {
  std::deque<KeyInput> out;
  for (char c : text) out.push_back(Ch(c));
  return out;
}

TEST(EscapeSequenceTest, LoneEscStaysEsc) {
  Scripted nothing;
  EXPECT_FALSE(nothing.Read());
  // A key typed after the Esc delay is a key of its own.
  Scripted later;
  later.inputs = {kGap, Ch('x')};
  EXPECT_FALSE(later.Read());
  EXPECT_EQ(later.Rest(), "x");
}

TEST(EscapeSequenceTest, WholeSequenceIsOneKeyAndWhatFollowsIsKept) {
  const struct {
    const char* what;
    std::string after_esc;  // the bytes after the Esc, then "q" typed next
    std::string rest;
  } cases[] = {
      {"Alt+x", "xq", "q"},
      {"Alt+[", "[", ""},
      {"Shift+Up (xterm)", "[1;2Aq", "q"},
      {"F12 unknown to the description", "[24~q", "q"},
      {"F11 on the Linux console", "[[Kq", "q"},
      {"Shift+F1 (SS3 form)", "O2Pq", "q"},
      {"Alt+Shift+O", "O", ""},
      {"Alt+Up (rxvt)", "\x1b[Aq", "q"},
      {"private CSI", "[?1;2cq", "q"},
      {"sequence cut by Enter", "[1\rq", "\rq"},
  };
  for (const auto& c : cases) {
    Scripted s;
    s.inputs = Chars(c.after_esc);
    EXPECT_TRUE(s.Read()) << c.what;
    EXPECT_EQ(s.Rest(), c.rest) << c.what;
  }
}

TEST(EscapeSequenceTest, KnownKeyAfterEscIsPartOfTheSequence) {
  Scripted s;
  s.inputs = {{KeyInput::kCode, KEY_UP}, Ch('q')};
  EXPECT_TRUE(s.Read());
  EXPECT_EQ(s.Rest(), "q");
}

TEST(EscapeSequenceTest, SequenceArrivingInPiecesIsWaitedFor) {
  Scripted s;
  s.inputs = Chars("[1;");
  s.inputs.push_back(kGap);
  s.inputs.push_back(Ch('5'));
  s.inputs.push_back(kGap);
  s.inputs.push_back(Ch('D'));
  EXPECT_TRUE(s.Read());
  EXPECT_EQ(s.Rest(), "");
}

}  // namespace
}  // namespace rcv::test
