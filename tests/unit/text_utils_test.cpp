// The text and file utilities: padding, blank collapsing, field splitting
// and the file-exists test.
#include "library/text_utils.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "library/unicode_text.h"
#include "platform/files.h"
#include "scratch_dir.h"

namespace rcv::test {
namespace {

// PadRight fills to the width in display columns and never cuts, so any width at or below the
// text's own width, including zero and negatives, returns the text unchanged; "AM" to 5 gains
// three spaces.
TEST(TextUtilsTest, PadRightFillsButNeverShortens) {
  struct Case {
    std::string text;
    int width;
    std::string expected;
  };
  const Case cases[] = {
      {"AM", 5, "AM   "},
      {"AM", 2, "AM"},
      {"AM", 1, "AM"},
      {"AM", 0, "AM"},
      {"AM", -3, "AM"},
      {"", 4, "    "},
      {"", 0, ""},
      {"a\tb", 4, "a\tb "},
      // Widths count columns: a letter one, a wide character two, a mark none.
      {"\u0141\u00F3", 3, "\u0141\u00F3 "},
      {"\u6771", 3, "\u6771 "},
      {"q\u0303", 3, "q\u0303  "},
  };
  // The failure message names the text and width, since the expected strings alone do not show
  // which case failed.
  for (const Case& c : cases) {
    EXPECT_EQ(PadRight(c.text, c.width), c.expected) << '"' << c.text << "\" to " << c.width;
  }
}

TEST(TextUtilsTest, FixedWidthCutsOrFills) {
  const struct {
    std::string text;
    int width;
    std::string expected;
  } cases[] = {
      {"AM", 5, "AM   "},
      {"AM", 2, "AM"},
      {"FMn", 1, "F"},
      {"AM", 0, ""},
      {"AM", -3, ""},
      {"", 3, "   "},
      {"\u0141\u00F3d", 2, "\u0141\u00F3"},
      {"\u6771\u4EAC", 3, "\u6771 "},  // no half of a wide character
      {"q\u0303x", 1, "q\u0303"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FixedWidth(c.text, c.width), c.expected) << '"' << c.text << "\" to " << c.width;
  }
}

// Only the space character is trimmed and merged; a tab is kept and stops trimming. In " a  \t  b
// " the outer spaces go and each run of spaces beside the tab shrinks to one, giving "a \t b".
TEST(TextUtilsTest, CollapseSpacesTrimsAndMergesSpacesOnly) {
  const std::pair<std::string, std::string> cases[] = {
      {"  Air   Traffic  Control ", "Air Traffic Control"},
      {"", ""},
      {"     ", ""},
      {"Tower", "Tower"},
      {"a b", "a b"},
      {"Air\tTraffic", "Air\tTraffic"},  // a tab is no space
      {"\t x \t", "\t x \t"},
      {" a  \t  b ", "a \t b"},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(CollapseSpaces(text), expected) << '"' << text << '"';
  }
}

// Fields count from 1, and n of zero, negative or past the last field gives "". Adjacent
// separators make an empty field, a trailing separator makes an empty last field, and a field
// keeps its own leading blanks, as " Tower" shows. With no separator the whole text is field 1.
TEST(TextUtilsTest, ExtractFieldCountsFromOneAndKeepsEmptyFields) {
  struct Case {
    std::string text;
    std::string separator;
    int n;
    std::string expected;
  };
  const Case cases[] = {
      {"ab,c d,e", ",", 1, "ab"},
      {"ab,c d,e", ",", 2, "c d"},
      {"ab,c d,e", ",", 3, "e"},
      {"ab,c d,e", ",", 4, ""},
      {"ab,c d,e", ",", 0, ""},
      {"ab,c d,e", ",", -1, ""},
      {"A,,B", ",", 2, ""},
      {"A,,B", ",", 3, "B"},
      {"", ",", 1, ""},
      {"A,B,", ",", 3, ""},
      {"A,B,", ",", 4, ""},
      {"A B", " ", 2, "B"},
      {"145.0,F, Tower, north", ",", 3, " Tower"},
      {"no separator", ",", 1, "no separator"},
      {"no separator", ",", 2, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExtractField(c.text, c.separator, c.n), c.expected)
        << '"' << c.text << "\" field " << c.n;
  }
}

// Open descriptors of this process, to see that a test closes what it opened.
std::size_t OpenFileCount() {
  // Each entry under /proc/self/fd is one open descriptor of the process; the iterator's own open
  // directory shows up in every count alike, so comparing two counts still shows what a test left
  // open.
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

TEST(TextUtilsTest, FileExistsOnlyForAReadableFile) {
  // The relative names and dir.path() below reach the same file, so the scratch directory serves
  // as the working directory while dir lives.
  ScratchDir dir;
  WriteFile("present.txt", "x");
  std::filesystem::create_directory("folder");
  // The count is taken after the setup writes, so only the FileExists calls below are measured.
  const std::size_t open_before = OpenFileCount();

  EXPECT_TRUE(FileExists("present.txt"));
  EXPECT_TRUE(FileExists((dir.path() / "present.txt").string()));  // with a path
  EXPECT_FALSE(FileExists("missing.txt"));
  EXPECT_FALSE(FileExists(""));
  // A missing directory in the path must give false, not an error.
  EXPECT_FALSE(FileExists("nowhere/present.txt"));
  EXPECT_FALSE(FileExists("folder"));  // a directory is no file to read

  // FileExists must close whatever it opened, whatever its answer.
  EXPECT_EQ(OpenFileCount(), open_before);
  // Asking about a missing file must not create it, and asking about a present one must leave its
  // contents alone.
  EXPECT_FALSE(std::filesystem::exists("missing.txt"));
  EXPECT_EQ(ReadFile("present.txt"), "x");
}

// ShortenMiddle keeps a head and a tail around "..." within the width. For the path at 15, 12
// columns remain: 6 for "/home/" and 6 for "ESK.DB"; at 16 the odd column goes to the head. At 3
// there is no room for the ellipsis and text, so the text is cut. In the wide case at 9, the
// head's 3 columns hold only "東", since "京" would need a fourth.
TEST(TextUtilsTest, LongTextsAreShortenedInTheMiddle) {
  const struct {
    const char* text;
    std::size_t width;
    const char* shown;
  } cases[] = {
      {"RCVDESK.DB", 10, "RCVDESK.DB"},
      {"RCVDESK.DB", 40, "RCVDESK.DB"},
      {"/home/radio/lists/RCVDESK.DB", 15, "/home/...ESK.DB"},
      {"/home/radio/lists/RCVDESK.DB", 16, "/home/r...ESK.DB"},
      {"abcdef", 4, "a..."},
      {"abcdef", 3, "abc"},
      {"abcdef", 0, ""},
      // Columns, not bytes; a wide character that would not fit is left out.
      {"/srv/радио/Москва.DB", 15, "/srv/р...ква.DB"},
      {"東京/北京/大阪.db", 9, "東....db"},
      {"東京/北京/大阪.db", 17, "東京/北京/大阪.db"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShortenMiddle(c.text, c.width), c.shown) << c.text << " in " << c.width;
    // Besides the exact text, each result must fit its width in display columns.
    EXPECT_LE(static_cast<std::size_t>(DisplayWidth(ShortenMiddle(c.text, c.width))), c.width);
  }
}

// The reason after a name always shows, however long the name.
TEST(TextUtilsTest, NameIsShortenedSoThatWhatFollowsShows) {
  // Over 300 characters, so the name alone is far wider than the 70 columns.
  const std::string long_name = "/srv/" + std::string(300, 'x') + "/RCVDESK.DB";
  const struct {
    std::string name;
    std::string rest;
    std::size_t width;
    std::string shown;
  } cases[] = {
      {"RCVDESK.DB", ": No such file", 70, "RCVDESK.DB: No such file"},
      {"abcdefghijklmnopqrstuvwxyz", ": a very long reason that leaves no room", 40,
       "abcde...wxyz: a very long reason that le"},
      {"/srv/радио/Москва.DB", ": No such file", 25, "/srv/...а.DB: No such fil"},
  };
  // When the name must shrink it gets 12 columns and the rest is cut at its end: "abcde...wxyz" is
  // 12 columns and the 28 characters of the reason fill the 40. The Cyrillic case likewise gives
  // "/srv/...а.DB" 12 columns and ": No such fil" the remaining 13.
  for (const auto& c : cases) EXPECT_EQ(NameAndRest(c.name, c.rest, c.width), c.shown);
  const std::string shown = NameAndRest(long_name, ": No such file or directory", 70);
  // All characters here are ASCII, so 70 bytes are 70 columns: the reason's 28 whole and the
  // name's 42.
  EXPECT_EQ(shown.size(), 70u);
  EXPECT_TRUE(shown.starts_with("/srv/xxx")) << shown;
  EXPECT_TRUE(shown.ends_with("x/RCVDESK.DB: No such file or directory")) << shown;
  EXPECT_NE(shown.find(kEllipsis), std::string::npos) << shown;
}

TEST(TextUtilsTest, WhiteSpaceIsAnyBlank) {
  // The empty string counts as all white space, and each of the six standard blanks counts.
  for (const char* text : {"", " ", "\t\t", " \t\n\v\f\r"}) {
    EXPECT_TRUE(AllWhiteSpace(text)) << '"' << text << '"';
  }
  // The byte 0xFF is not taken as a blank.
  for (const char* text : {"vi", " vi ", "\tx", "\xFF"}) {
    EXPECT_FALSE(AllWhiteSpace(text)) << '"' << text << '"';
  }
}

// Whatever follows a line whose quotes are closed stays a word of its own;
// the shell agrees.
TEST(TextUtilsTest, ShellQuotesClosedAsTheShellSeesThem) {
  ScratchDir dir;
  const struct {
    const char* line;
    bool closed;
  } cases[] = {
      {"vi", true},
      {"vim -c 'set tw=0'", true},
      {"emacs --eval \"(setq x \\\"y\\\")\"", true},
      {"it\\'s", true},
      {"say \"`echo hi`\"", true},
      {"a 'b\"c'", true},
      {"vi '", false},
      {"vi \"", false},
      {"vi `", false},
      {"vi \\", false},
      {"vi 'a'\"b", false},
      {"vi \"`\"", false},
      {"vi 'it\\'s'", false},  // no escapes inside single quotes
  };
  // Each closed line is run by sh as part of a printf command with "$1" after it. If the quotes
  // really close, "$1" stays a word of its own and printf prints "[x y]" last; a line the shell
  // sees as open would make a syntax error and a nonzero exit.
  for (const auto& c : cases) {
    EXPECT_EQ(ShellQuotesClosed(c.line), c.closed) << c.line;
    if (!c.closed) continue;
    // The shell finds the word put after it unchanged.
    WriteFile("line.sh", std::string("printf '[%s]' ") + c.line + " \"$1\"");
    // Errors go into the same stream so they show in the failure message.
    FILE* shell = popen("sh line.sh 'x y' 2>&1", "r");
    ASSERT_NE(shell, nullptr);
    std::string out;
    char buffer[256];
    while (const std::size_t n = fread(buffer, 1, sizeof buffer, shell)) out.append(buffer, n);
    EXPECT_EQ(pclose(shell), 0) << c.line;
    EXPECT_TRUE(out.ends_with("[x y]")) << c.line << " gives " << out;
  }
}

}  // namespace
}  // namespace rcv::test
