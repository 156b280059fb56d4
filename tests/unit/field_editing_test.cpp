// Field display, the prompt line and the two line editors, driven by
// scripted keys on the virtual platform.
#include "screen/field_editing.h"

#include <gtest/gtest.h>

#include <string>

#include "core/program_state.h"
#include "screen/layout.h"
#include "virtual_platform.h"

namespace rcv::test {
namespace {

constexpr char kEsc[] = "\x1B";
// Both bytes of the up-arrow key as given to io.Key, a zero then 72, followed by the array's
// closing zero; EditText neither accepts it nor stops on it.
constexpr char kUpArrow[] = {'\0', 72, '\0'};

class FieldEditingTest : public ::testing::Test {
 protected:
  // Loading the field table gives each field number its screen place and length, which ShowValue,
  // EditNumberField and EditTextField look up: field 1 sits at (6, 9), 4 at (10, 66), 5 at (6, 33)
  // and 11 at (6, 41).
  FieldEditingTest() : s(io) { LoadFieldTable(s); }

  // `length` cells of `row` from `column`, as bytes.
  std::string Cells(int row, int column, int length) const {
    // Columns count from 1, as on the screen, so column 9 is offset 8 of the row text.
    return io.screen.Row(row).substr(column - 1, length);
  }

  // io is declared before s so it is built first; s is constructed from it and the member order
  // decides which exists first.
  VirtualPlatform io;
  ProgramState s;
};

// ---- EditNumber ----

struct NumberCase {
  const char* name;
  const char* start;
  const char* keys;   // one key per character
  const char* value;  // afterwards
  // Whether EscapePressed must be set when the editor returns.
  bool escape;
  const char* shown;  // on the screen at the editor's place afterwards
};

// Gives each case its name in test output instead of a dump of its bytes.
void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }

class EditNumberTest : public FieldEditingTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(EditNumberTest, KeysGiveValueAndScreen) {
  const NumberCase& c = GetParam();
  io.Type(c.keys);
  // Exactly one key must be left afterwards, which proves the editor stops right after its last
  // key, with or without Enter.
  io.Type("Z");  // a key the edit must leave unread
  // Starts EscapePressed at the opposite of the expected value, so the check shows the editor
  // writes the flag on both paths.
  s.EscapePressed = !c.escape;
  std::string value = c.start;
  // The editor works at the cursor's place; (6, 9) is field 1's place, where the shown text is
  // read back.
  io.MoveCursor(6, 9);
  EditNumber(s, value);
  EXPECT_EQ(value, c.value);
  EXPECT_EQ(s.EscapePressed, c.escape);
  EXPECT_EQ(Cells(6, 9, static_cast<int>(std::string(c.shown).size())), c.shown);
  EXPECT_FALSE(io.screen.CursorVisible());
  EXPECT_EQ(io.KeysWaiting(), 1u);
}

// Digits shift in from the right of the integer part and clear the fraction: "145" gives 0001,
// 0014, then 0145, so 0145.000000. A value fills and ends by itself once every digit place is
// typed: ten for a frequency, five for an increment, two for a channel, one for a port. After Esc
// the old value comes back, but the typed digits stay on the screen.
INSTANTIATE_TEST_SUITE_P(
    Keys, EditNumberTest,
    ::testing::Values(
        NumberCase{"DigitsThenEnter", "0145.010000", "12\r", "0012.000000", false, "0012.000000"},
        NumberCase{"DigitsShiftInFromTheRight", "0145.010000", "145\r", "0145.000000", false,
                   "0145.000000"},
        NumberCase{"DotFirstKeepsIntegerPart", "0145.010000", ".5\r", "0145.510000", false,
                   "0145.510000"},
        NumberCase{"FullFrequencyFinishesByItself", "0145.010000", "1465123456", "1465.123456",
                   false, "1465.123456"},
        NumberCase{"DotThenFraction", "0145.010000", "146.25\r", "0146.250000", false,
                   "0146.250000"},
        NumberCase{"DotAndOtherKeysIgnoredInFraction", "0145.010000", ".5.x6\r", "0145.560000",
                   false, "0145.560000"},
        NumberCase{"LettersIgnored", "0145.010000", "1a\b/2\r", "0012.000000", false,
                   "0012.000000"},
        NumberCase{"EnterAloneKeepsValue", "0145.010000", "\r", "0145.010000", false,
                   "0145.010000"},
        NumberCase{"EscAloneKeepsValue", "0145.010000", kEsc, "0145.010000", true, "0145.010000"},
        NumberCase{"EscLeavesTypedDigitsShown", "0145.010000", "12\x1B", "0145.010000", true,
                   "0012.000000"},
        NumberCase{"EscInFractionLeavesTypedDigitsShown", "0145.010000", "3.7\x1B", "0145.010000",
                   true, "0003.700000"},
        NumberCase{"NoFrequencyEnter", "----.------", "\r", "----.------", false, "----.------"},
        NumberCase{"NoFrequencyTyped", "----.------", "1296000000", "1296.000000", false,
                   "1296.000000"},
        NumberCase{"IncrementDigits", "0001.0", "7\r", "0007.0", false, "0007.0"},
        NumberCase{"IncrementFinishesByItself", "0001.0", "12555", "1255.5", false, "1255.5"},
        NumberCase{"ChannelDigitThenEnter", "01", "7\r", "07", false, "07"},
        NumberCase{"ChannelTwoDigitsFinish", "01", "42", "42", false, "42"},
        NumberCase{"ChannelDotActsLikeEnter", "01", ".", "01", false, "01"},
        NumberCase{"ChannelEnterAlone", "01", "\r", "01", false, "01"},
        NumberCase{"PortOneDigitFinishes", "1", "2", "2", false, "2"},
        NumberCase{"PortIgnoresOtherKeys", "1", "a\b/3", "3", false, "3"}),
    [](const auto& c) { return std::string(c.param.name); });

// The two extended keys neither add digits nor end the edit, so "1" then Enter still gives
// 0001.000000.
TEST_F(FieldEditingTest, EditNumberIgnoresExtendedKeys) {
  io.Type("1");
  io.Extended(72);
  io.Extended(75);
  io.Type("\r");
  std::string value = "0145.010000";
  EditNumber(s, value);
  EXPECT_EQ(value, "0001.000000");
}

// With no key left, the virtual platform throws VirtualIdle in the middle of the edit, so the
// screen and cursor can be checked while the editor waits.
TEST_F(FieldEditingTest, EditNumberShowsCursorOnTheDigitItWaitsFor) {
  std::string value = "0145.010000";
  io.MoveCursor(6, 9);
  io.Type("1");
  EXPECT_THROW(EditNumber(s, value), VirtualIdle);  // waiting for the next key
  EXPECT_TRUE(io.screen.CursorVisible());
  EXPECT_EQ(io.CursorRow(), 6);
  // The integer digits fill columns 9 to 12 and shift in from the right, so the cursor stays on
  // column 12.
  EXPECT_EQ(io.CursorColumn(), 12);  // last integer digit
  EXPECT_EQ(Cells(6, 9, 11), "0001.000000");

  io.MoveCursor(6, 9);
  io.Type("1.5");
  EXPECT_THROW(EditNumber(s, value), VirtualIdle);
  // The point is at column 13 and the first decimal at 14, so after "1.5" the editor waits on
  // column 15.
  EXPECT_EQ(io.CursorColumn(), 15);  // second decimal
  EXPECT_EQ(Cells(6, 9, 11), "0001.500000");
  // Neither interrupted edit finished, so the value was never written back.
  EXPECT_EQ(value, "0145.010000");
}

// ---- EditText ----

struct TextCase {
  const char* name;
  const char* start;
  const char* keys;
  const char* value;
  bool escape;
  const char* shown;  // 10 cells from the editor's place afterwards
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class EditTextTest : public FieldEditingTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(EditTextTest, KeysGiveValueAndScreen) {
  const TextCase& c = GetParam();
  io.MoveCursor(6, 41);
  // Marks the ten cells so the test can see which of them the editor overwrites or blanks.
  io.Write("##########");  // what stood there before the edit
  io.Type(c.keys);
  io.Type("Z");
  s.EscapePressed = !c.escape;
  std::string value = c.start;
  io.MoveCursor(6, 41);
  EditText(s, value, 8);
  EXPECT_EQ(value, c.value);
  EXPECT_EQ(s.EscapePressed, c.escape);
  EXPECT_EQ(Cells(6, 41, 10), c.shown);
  EXPECT_FALSE(io.screen.CursorVisible());
  EXPECT_EQ(io.KeysWaiting(), 1u);
}

// The editor first writes the start value, and each backspace blanks the cell it leaves.
// "TooLongValueOnlyShrinks" starts with nine characters over the limit of 8: the x is refused and
// the backspace blanks the ninth cell, which gives "12345678 #". On Esc the old value is written
// again and blanks are written up to the maximum length: "1200" plus four blanks.
INSTANTIATE_TEST_SUITE_P(
    Keys, EditTextTest,
    ::testing::Values(
        TextCase{"BackspaceAndRetype", "1200", "\b\b\b\b9600\r", "9600", false, "9600######"},
        TextCase{"NinthCharacterRefused", "1200", "abcde\r", "1200abcd", false, "1200abcd##"},
        TextCase{"BackspaceOnEmptyDoesNothing", "12", "\b\b\b\b7\r", "7", false, "7 ########"},
        TextCase{"EnterAloneKeepsValue", "1200", "\r", "1200", false, "1200######"},
        TextCase{"EscRestoresAndBlanksToMaximum", "1200", "\b\b\b\b96001234\x1B", "1200", true,
                 "1200    ##"},
        TextCase{"ControlCharactersIgnored", "12", "\x01\t3\r", "123", false, "123#######"},
        TextCase{"HighBytesAccepted", "", "\x82t\r", "\x82t", false, "\x82t########"},
        TextCase{"TooLongValueOnlyShrinks", "123456789", "x\b\r", "12345678", false, "12345678 #"}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(FieldEditingTest, EditTextCursorFollowsTheEnd) {
  std::string value = "ab";
  io.MoveCursor(10, 11);
  io.Type("c");
  // The up arrow is ignored, so the edit is still waiting when the keys run out.
  io.Key(kUpArrow);
  EXPECT_THROW(EditText(s, value, 36), VirtualIdle);
  EXPECT_TRUE(io.screen.CursorVisible());
  // Column 11 plus three characters puts the cursor on column 14, just past the end.
  EXPECT_EQ(io.CursorColumn(), 14);
  io.MoveCursor(10, 11);
  io.Write("   ");
  io.MoveCursor(10, 11);
  io.Type("\b");
  // value is still "ab" because the first edit did not finish; its backspace leaves "a", with the
  // cursor on column 12.
  EXPECT_THROW(EditText(s, value, 36), VirtualIdle);
  EXPECT_EQ(io.CursorColumn(), 12);
  EXPECT_EQ(Cells(10, 11, 3), "a  ");
}

// ---- Fields, prompt line, banner ----

TEST_F(FieldEditingTest, ShowValueWritesInPlaceAndPutsTheCursorBack) {
  io.MoveCursor(20, 30);
  // The cursor moves to field 1's place for the write and then goes back to (20, 30).
  ShowValue(s, "0145.010000", 1);
  ShowValue(s, "12", 1);  // nothing is erased behind a shorter text
  EXPECT_EQ(Cells(6, 9, 11), "1245.010000");
  EXPECT_EQ(io.CursorRow(), 20);
  EXPECT_EQ(io.CursorColumn(), 30);
  const std::string before = io.screen.Text();
  // Field 9 leaves the screen exactly as it was.
  ShowValue(s, "lost", 9);
  EXPECT_EQ(io.screen.Text(), before);
}

TEST_F(FieldEditingTest, EditNumberFieldShowsPromptWhileEditing) {
  ShowBanner(s);
  io.Type("1");
  std::string value = "0001.0";
  // The prompt is centred over the 78 cells from column 2: (78 − 46) / 2 = 16 blanks on each side.
  // The cursor is on column 36, the last integer digit of the six-cell increment at column 33.
  EXPECT_THROW(EditNumberField(s, value, 5), VirtualIdle);
  // "Enter tuning step increment (.1 to 9999.9 kHz)" has 46 characters.
  EXPECT_EQ(Cells(2, 2, 78), std::string(16, ' ') +
                                 "Enter tuning step increment (.1 to 9999.9 kHz)" +
                                 std::string(16, ' '));
  EXPECT_EQ(Cells(6, 33, 6), "0001.0");
  EXPECT_EQ(io.CursorRow(), 6);
  EXPECT_EQ(io.CursorColumn(), 36);
}

TEST_F(FieldEditingTest, FieldEditsRestoreTheBannerEitherWay) {
  // An Esc ends the edit as Enter does; both paths must put the banner back, and both leave the
  // typed 0003.000000 on the screen.
  for (const char* keys : {"3\r", "3\x1B"}) {
    io.Type(keys);
    std::string value = "0148.000000";
    EditNumberField(s, value, 4);
    EXPECT_EQ(Cells(2, 2, 77), kBanner) << keys;
    EXPECT_EQ(Cells(10, 66, 11), "0003.000000") << keys;
  }
  io.Type("9600\r");
  std::string baud = "";
  EditTextField(s, baud, 11);
  EXPECT_EQ(baud, "9600");
  EXPECT_EQ(Cells(2, 2, 77), kBanner);
  EXPECT_EQ(Cells(6, 41, 4), "9600");
}

TEST_F(FieldEditingTest, EditTextFieldTakesTheLabelLengthAsMaximum) {
  io.Type("123456789\r");
  std::string baud = "";
  // The ninth digit is refused, so the Enter that follows ends the edit.
  EditTextField(s, baud, 11);  // BAUDRATE: 8
  EXPECT_EQ(baud, "12345678");
  io.Type(std::string(40, 'x') + "\r");
  std::string editor = "";
  EditTextField(s, editor, 13);  // EDITOR NAME and its blanks: 36
  EXPECT_EQ(editor, std::string(36, 'x'));
}

TEST(CenterTextTest, SplitsTheGapWithTheExtraBlankOnTheRight) {
  // 78 − 13 leaves 65 blanks: 32 go on the left and 33 on the right. For the 55-character prompt,
  // 23 blanks split 11 and 12. An empty text gives only blanks, and a text as wide as the space
  // comes back unchanged.
  EXPECT_EQ(CenterText("CONFIGURATION", 78),
            std::string(32, ' ') + "CONFIGURATION" + std::string(33, ' '));
  const std::string prompt = "Enter frequency to switch to (25.0000 to 1999.0000 MHz)";
  ASSERT_EQ(prompt.size(), 55u);
  EXPECT_EQ(CenterText(prompt, 78), std::string(11, ' ') + prompt + std::string(12, ' '));
  EXPECT_EQ(CenterText("ab", 6), "  ab  ");
  EXPECT_EQ(CenterText("", 3), "   ");
  EXPECT_EQ(CenterText("abc", 3), "abc");
}

TEST_F(FieldEditingTest, BannerLeavesColumn79AndWorkAreaClearLeavesTheFrame) {
  // Filling all 25 rows with x shows which cells each call overwrites.
  for (int r = 1; r <= 25; ++r) {
    io.MoveCursor(r, 1);
    io.Write(std::string(80, 'x'));
  }
  ShowBanner(s);
  EXPECT_EQ(Cells(2, 2, 77), kBanner);
  // The banner covers columns 2 to 78 only, so columns 79 and 80 keep their x.
  EXPECT_EQ(Cells(2, 79, 2), "xx");
  EXPECT_NE(std::string(kBanner).find("IC-R7000"), std::string::npos);

  ClearWorkArea(s);
  // Rows 4 to 16 are blanked between columns 2 and 79; column 1, column 80 and rows 3 and 17 keep
  // their x.
  for (int r = 4; r <= 16; ++r) EXPECT_EQ(io.screen.Row(r), "x" + std::string(78, ' ') + "x") << r;
  EXPECT_EQ(io.screen.Row(3), std::string(80, 'x'));
  EXPECT_EQ(io.screen.Row(17), std::string(80, 'x'));
}

}  // namespace
}  // namespace rcv::test
