// The screen layout: field table, presets, frames, the main screen as a
// whole and the two help panels.
#include "screen/layout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/program_state.h"
#include "library/cp437_text.h"
#include "screen/field_editing.h"
#include "virtual_platform.h"

namespace rcv::test {
namespace {

// The golden main screen, 25 lines of UTF-8, beside this file.
std::vector<std::string> GoldenLines() {
  // The path comes from __FILE__ as the compiler recorded it, so the golden file is found next to
  // this source rather than by name alone.
  const auto path = std::filesystem::path(__FILE__).parent_path() / "golden_main_screen.txt";
  std::ifstream in(path);
  std::vector<std::string> lines;
  // If the file cannot be opened, the first getline fails and the vector stays empty; the caller's
  // check for 25 lines then reports it.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Every row that differs, wanted above got, for a readable failure.
std::string ScreenDiff(const CellGrid& screen, const std::vector<std::string>& want) {
  std::ostringstream diff;
  for (int r = 1; r <= CellGrid::kRows; ++r) {
    // Rows past the end of the golden file compare against "<missing>", which never equals a row,
    // since RowText gives all 80 cells padded with spaces.
    const std::string want_row = r <= static_cast<int>(want.size()) ? want[r - 1] : "<missing>";
    if (screen.RowText(r) == want_row) continue;
    diff << "row " << r << "\n  want |" << want_row << "|\n  got  |" << screen.RowText(r) << "|\n";
  }
  return diff.str();
}

class LayoutTest : public ::testing::Test {
 protected:
  // Each test gets a fresh fixture with the field table and the presets loaded, so the drawing
  // calls and the table checks below read filled-in state.
  LayoutTest() : s(io) {
    LoadFieldTable(s);
    LoadIncrementPresets(s);
  }

  VirtualPlatform io;
  ProgramState s;
};

TEST_F(LayoutTest, MainScreenWithDefaultStateMatchesGolden) {
  const std::vector<std::string> golden = GoldenLines();
  ASSERT_EQ(golden.size(), 25u) << "golden_main_screen.txt not found or damaged";
  // Stale text on the screen proves that DrawMainScreen clears it first; any leftover would show
  // up in the diff against the golden rows.
  io.Write("stale text that the clear must remove");
  DrawMainScreen(s);
  const std::string diff = ScreenDiff(io.screen, golden);
  EXPECT_TRUE(diff.empty()) << diff;
  // The frame glyphs go out as code-page-437 bytes, the arrows as 24 to 27.
  EXPECT_EQ(static_cast<unsigned char>(io.screen.Row(1)[0]), 201);
  EXPECT_EQ(static_cast<unsigned char>(io.screen.Row(25)[79]), 188);
  EXPECT_EQ(io.screen.Row(20).substr(5, 1), "\x18");
  EXPECT_EQ(io.screen.Row(21).substr(21, 1), "\x1B");
}

TEST_F(LayoutTest, PresetsAscendFromOneHundredHertzToFiveMegahertz) {
  EXPECT_EQ(s.PresetCount, 10);
  EXPECT_EQ(s.IncrementPresets[1], "0000.1");
  EXPECT_EQ(s.IncrementPresets[5], "0012.5");
  EXPECT_EQ(s.IncrementPresets[10], "5000.0");
  // Each preset is compared with the one before it, so the list must rise strictly; stod reads
  // "0012.5" as 12.5.
  for (int i = 2; i <= s.PresetCount; ++i) {
    EXPECT_LT(std::stod(s.IncrementPresets[i - 1]), std::stod(s.IncrementPresets[i])) << i;
  }
}

TEST_F(LayoutTest, FieldTableStoresPaddedTextsAndLeavesGapsUndefined) {
  for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14}) {
    EXPECT_EQ(s.Fields[n].Label.size(), 80u) << n;
    EXPECT_EQ(s.Fields[n].Prompt.size(), 80u) << n;
    EXPECT_NE(s.Fields[n].Label.find('~'), std::string::npos) << n;
    EXPECT_NE(s.Fields[n].Prompt.find('~'), std::string::npos) << n;
  }
  // A Row of 0 is what an undefined entry keeps.
  for (int n : {9, 15, 16, 17, 18}) EXPECT_EQ(s.Fields[n].Row, 0) << n;
  // Only the part of the prompt before its first '~' is the text itself.
  EXPECT_EQ(s.Fields[13].Prompt.substr(0, s.Fields[13].Prompt.find('~')),
            "Enter the path/file name of your text editor to be used for database editing");
}

struct FieldGeometry {
  int n;
  const char* label;  // as shown
  int row;            // of the frame's top line
  int first_column;   // of the frame
  int last_column;
};

class DrawFieldTest : public LayoutTest, public ::testing::WithParamInterface<FieldGeometry> {};

// The expected screen is built cell by cell from the frame's extent.
TEST_P(DrawFieldTest, DrawsFrameAndLabelOnly) {
  const FieldGeometry& g = GetParam();
  DrawField(s, g.n);

  CellGrid want;
  auto put = [&want](int row, int column, const std::string& bytes) {
    want.MoveCursor(row, column);
    want.Write(bytes);
  };
  // Interior width between the corners: for field 2, 29 - 24 - 1 gives 4 lines between the corners
  // at columns 24 and 29.
  const int inner = g.last_column - g.first_column - 1;
  // The label sits one row above the frame and starts one column inside it; the frame itself takes
  // three rows, top, sides and bottom.
  put(g.row - 1, g.first_column + 1, g.label);
  put(g.row, g.first_column, "\xDA" + std::string(inner, '\xC4') + "\xBF");
  put(g.row + 1, g.first_column, "\xB3");
  put(g.row + 1, g.last_column, "\xB3");
  put(g.row + 2, g.first_column, "\xC0" + std::string(inner, '\xC4') + "\xD9");
  // Comparing the whole screen proves that DrawField puts out the frame and label and nothing
  // else.
  EXPECT_EQ(io.screen.Text(), want.Text());
}

INSTANTIATE_TEST_SUITE_P(
    Fields, DrawFieldTest,
    ::testing::Values(
        FieldGeometry{1, " FREQUENCY  ", 5, 8, 21}, FieldGeometry{2, "MODE", 5, 24, 29},
        FieldGeometry{3, "LOWERLIMIT  ", 5, 65, 78}, FieldGeometry{4, "UPPERLIMIT  ", 9, 65, 78},
        FieldGeometry{5, "INCREMENT", 5, 32, 42}, FieldGeometry{6, "CHANNEL", 9, 8, 16},
        FieldGeometry{7, "CHANNEL DESCRIPTION", 13, 8, 75}, FieldGeometry{8, "SQUELCH", 5, 44, 52},
        FieldGeometry{10, "COMPORT", 5, 10, 18}, FieldGeometry{11, "BAUDRATE", 5, 40, 49},
        FieldGeometry{12, "DATABASE FILE NAME", 9, 10, 47},
        FieldGeometry{13, "EDITOR NAME", 13, 10, 47}, FieldGeometry{14, "LPT", 5, 60, 64}),
    [](const auto& c) { return "Field" + std::to_string(c.param.n); });

// The screen is still blank here, so any cell DrawField touched would change the text.
TEST_F(LayoutTest, UndefinedFieldsDrawNothing) {
  const std::string blank = io.screen.Text();
  // Gaps in the table and numbers outside it, 0, 19 and -1, must all be ignored without drawing.
  for (int n : {9, 15, 18, 0, 19, -1}) {
    DrawField(s, n);
    EXPECT_EQ(io.screen.Text(), blank) << n;
  }
}

TEST_F(LayoutTest, DividerSpansTheBoxOnItsLine) {
  DrawDoubleBox(s, 2, 3, 5, 10);
  DrawDoubleDivider(s, 2, 3, 10, 3);
  auto left = [this](int row) {
    // The first 13 bytes are turned from code page 437 into UTF-8, so the expectations can be
    // written with box glyphs.
    return Utf8FromCp437(io.screen.Row(row).substr(0, 13), ControlBytes::kGlyphs);
  };
  // The box spans rows 2 to 6 and columns 3 to 12; row 4's divider meets both sides with joints,
  // and row 7 stays blank.
  EXPECT_EQ(left(2), "  ╔════════╗ ");
  EXPECT_EQ(left(3), "  ║        ║ ");
  EXPECT_EQ(left(4), "  ╠════════╣ ");
  EXPECT_EQ(left(5), "  ║        ║ ");
  EXPECT_EQ(left(6), "  ╚════════╝ ");
  EXPECT_EQ(left(7), std::string(13, ' '));
}

// Rows 19 to 24 from column 2, `width` columns, as UTF-8.
std::vector<std::string> PanelText(const CellGrid& screen, int width) {
  std::vector<std::string> rows;
  for (int r = 19; r <= 24; ++r)
    rows.push_back(Utf8FromCp437(screen.Row(r).substr(1, width), ControlBytes::kGlyphs));
  return rows;
}

// The expected rows are 76 columns wide, so the scan panel must overwrite every cell of the main
// panel in that width.
TEST_F(LayoutTest, ScanPanelCoversTheMainPanel) {
  ShowMainHelp(s);
  ShowScanHelp(s);
  const std::vector<std::string> want = {
      "   SETTINGS        SCANTYPE              SPEED        CONTROL               ",
      "   <U>pperlimit    <↑>FreqUp             <F>aster     <Esc>Exit             ",
      "   <L>owerlimit    <↓>FreqDown           <S>lower     <SPACE>Start/Stop     ",
      "   <I>ncrement     <PgUp>ChannelUp                                          ",
      "   <→>IncrUp       <PgDn>ChannelDown                                        ",
      "   <←>IncrDown                                                              ",
  };
  EXPECT_EQ(PanelText(io.screen, 76), want);
}

TEST_F(LayoutTest, MainPanelCoversTheScanPanelAndTheDelayDisplay) {
  ShowMainHelp(s);
  // The clean main panel is saved before the rows are filled with '#', as scan mode might leave
  // them.
  const std::vector<std::string> clean = PanelText(io.screen, 78);
  for (int r = 19; r <= 24; ++r) {
    io.MoveCursor(r, 2);
    io.Write(std::string(78, '#'));  // anything scan mode may have left
  }
  ShowScanHelp(s);
  ShowMainHelp(s);
  EXPECT_EQ(PanelText(io.screen, 78), clean);
  // The whole of row 24 is checked, not only the 78 compared columns.
  EXPECT_EQ(io.screen.RowText(24).find('#'), std::string::npos);
}

}  // namespace
}  // namespace rcv::test
