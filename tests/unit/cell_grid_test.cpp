// The screen's cells hold characters of any width: a wide character takes
// two cells, a mark sits in the cell of its letter, and nothing written
// steers the screen but by the columns it takes; only an explicit new line
// moves to the next row.
#include "platform/cell_grid.h"

#include <gtest/gtest.h>

#include <string>

#include "virtual_platform.h"

namespace rcv::test {
namespace {

TEST(CellGridTest, CharactersTakeTheColumnsOfTheirWidth) {
  const struct {
    const char* name;
    std::string text;
    std::string shown;  // the cells from column 1 to the cursor
    int columns;
  } cases[] = {
      {"ASCII", "Tower", "Tower", 5},
      {"Latin-2 and Cyrillic", "Łódź Москва", "Łódź Москва", 11},
      {"wide characters", "東京 x", "東京 x", 6},
      {"emoji", "📻!", "📻!", 3},
      {"a mark in its letter's cell", "q\u0303x", "q\u0303x", 2},
      {"a mark with nothing before it shows nothing", "\u0303x", "x", 1},
      {"joiners and direction marks show nothing", "a\u200D\u202Eb", "ab", 2},
      {"control characters as PC glyphs", "\x01\x1B[2J\x7F", "☺←[2J⌂", 6},
      {"C1 controls as ?", "\u009B2J", "?2J", 3},
      {"a byte that is no UTF-8 as its PC character", "Z\x81rich", "Zürich", 6},
  };
  for (const auto& c : cases) {
    CellGrid grid;
    grid.Write(c.text);
    EXPECT_EQ(grid.CursorColumn(), 1 + c.columns) << c.name;
    EXPECT_EQ(grid.Cells(1, 1, c.columns), c.shown) << c.name;
    EXPECT_EQ(grid.Row(1), c.shown + std::string(80 - c.columns, ' ')) << c.name;
  }
}

TEST(CellGridTest, AWideCharacterHalfWrittenOverBecomesBlank) {
  CellGrid grid;
  grid.Write("東京都");
  EXPECT_EQ(grid.At(1, 1).width, 2);
  EXPECT_EQ(grid.At(1, 2).width, 0);
  grid.MoveCursor(1, 2);  // the right half of 東
  grid.Write("x");
  EXPECT_EQ(grid.Cells(1, 1, 6), " x京都");
  grid.MoveCursor(1, 3);  // the left half of 京
  grid.Write("y");
  EXPECT_EQ(grid.Cells(1, 1, 6), " xy 都");
  grid.MoveCursor(1, 4);  // a wide character over the blank and half of 都
  grid.Write("北");
  EXPECT_EQ(grid.Cells(1, 1, 7), " xy北  ");
  EXPECT_EQ(grid.CursorColumn(), 6);
}

TEST(CellGridTest, AWideCharacterWithoutRoomGoesToTheNextRow) {
  CellGrid grid;
  grid.MoveCursor(1, 79);
  grid.Write("a東b");
  EXPECT_EQ(grid.Cells(1, 79, 2), "a ");
  EXPECT_EQ(grid.Cells(2, 1, 3), "東b");
  EXPECT_EQ(grid.CursorRow(), 2);
  EXPECT_EQ(grid.CursorColumn(), 4);
  // In the last cell of the screen it shows as a blank and nothing scrolls.
  grid.MoveCursor(25, 80);
  grid.Write("東");
  EXPECT_EQ(grid.Cells(25, 80, 1), " ");
  EXPECT_EQ(grid.Cells(2, 1, 3), "東b");
  EXPECT_EQ(grid.CursorRow(), 25);
  EXPECT_EQ(grid.CursorColumn(), 80);
}

// Bytes that a terminal, or the old screen, would have taken as controls.
TEST(CellGridTest, ControlBytesAreCellsLikeAnyOther) {
  CellGrid grid;
  grid.MoveCursor(25, 1);
  grid.Write("top");  // on the last row: a scroll would move it up
  const std::string text("a\nb\rc\x1B[2J\x07\x08\t\x7F\0z", 14);
  grid.MoveCursor(10, 5);
  grid.Write(text);
  // As glyphs: the line feed as ◙, Esc as ←, the zero byte as a blank.
  EXPECT_EQ(grid.Cells(10, 5, 14), "a◙b♪c←[2J•◘○⌂ ");
  EXPECT_EQ(grid.CursorRow(), 10);
  EXPECT_EQ(grid.CursorColumn(), 5 + static_cast<int>(text.size()));
  EXPECT_EQ(grid.Cells(25, 1, 3), "top");
  EXPECT_EQ(grid.Row(11), std::string(80, ' '));
}

TEST(CellGridTest, NewLineScrollsOnlyFromTheLastRow) {
  CellGrid grid;
  grid.Write("one");
  grid.NewLine();
  grid.Write("two");
  EXPECT_EQ(grid.Cells(1, 1, 3), "one");
  EXPECT_EQ(grid.Cells(2, 1, 3), "two");
  grid.MoveCursor(25, 40);
  grid.Write("last");
  grid.NewLine();
  EXPECT_EQ(grid.Cells(24, 40, 4), "last");
  EXPECT_EQ(grid.Cells(1, 1, 3), "two");
  EXPECT_EQ(grid.CursorRow(), 25);
  EXPECT_EQ(grid.CursorColumn(), 1);
}

TEST(CellGridTest, WriteLinesBreaksOnlyAtLineFeeds) {
  VirtualPlatform io;
  io.MoveCursor(3, 7);
  io.WriteLines("first\nsecond\n\nlast");
  EXPECT_EQ(io.screen.Cells(3, 7, 5), "first");
  EXPECT_EQ(io.screen.Cells(4, 1, 6), "second");
  EXPECT_EQ(io.screen.Row(5), std::string(80, ' '));
  EXPECT_EQ(io.screen.Cells(6, 1, 4), "last");
  EXPECT_EQ(io.CursorRow(), 6);
  EXPECT_EQ(io.CursorColumn(), 5);
}

}  // namespace
}  // namespace rcv::test
