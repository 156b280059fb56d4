// The screen's cells: every byte written shows as its glyph, and only an
// explicit new line moves to the next row.
#include "platform/cell_grid.h"

#include <gtest/gtest.h>

#include <string>

#include "virtual_platform.h"

namespace rcv::test {
namespace {

// Bytes that a terminal, or the old screen, would have taken as controls.
TEST(CellGridTest, ControlBytesAreCellsLikeAnyOther) {
  CellGrid grid;
  grid.MoveCursor(25, 1);
  grid.Write("top");  // on the last row: a scroll would move it up
  const std::string text("a\nb\rc\x1B[2J\x07\x08\t\x7F\0z", 14);
  grid.MoveCursor(10, 5);
  grid.Write(text);
  EXPECT_EQ(grid.Row(10).substr(4, text.size()), text);
  EXPECT_EQ(grid.CursorRow(), 10);
  EXPECT_EQ(grid.CursorColumn(), 5 + static_cast<int>(text.size()));
  EXPECT_EQ(grid.Row(25).substr(0, 3), "top");
  EXPECT_EQ(grid.Row(11), std::string(80, ' '));
  // As glyphs: the line feed as ◙, Esc as ←.
  EXPECT_TRUE(grid.RowText(10).substr(4).starts_with("a\u25D9b\u266Ac\u2190[2J"))
      << grid.RowText(10);
}

TEST(CellGridTest, NewLineScrollsOnlyFromTheLastRow) {
  CellGrid grid;
  grid.Write("one");
  grid.NewLine();
  grid.Write("two");
  EXPECT_EQ(grid.Row(1).substr(0, 3), "one");
  EXPECT_EQ(grid.Row(2).substr(0, 3), "two");
  grid.MoveCursor(25, 40);
  grid.Write("last");
  grid.NewLine();
  EXPECT_EQ(grid.Row(24).substr(39, 4), "last");
  EXPECT_EQ(grid.Row(1).substr(0, 3), "two");
  EXPECT_EQ(grid.CursorRow(), 25);
  EXPECT_EQ(grid.CursorColumn(), 1);
}

TEST(CellGridTest, WriteLinesBreaksOnlyAtLineFeeds) {
  VirtualPlatform io;
  io.MoveCursor(3, 7);
  io.WriteLines("first\nsecond\n\nlast");
  EXPECT_EQ(io.screen.Row(3).substr(6, 5), "first");
  EXPECT_EQ(io.screen.Row(4).substr(0, 6), "second");
  EXPECT_EQ(io.screen.Row(5), std::string(80, ' '));
  EXPECT_EQ(io.screen.Row(6).substr(0, 4), "last");
  EXPECT_EQ(io.CursorRow(), 6);
  EXPECT_EQ(io.CursorColumn(), 5);
}

}  // namespace
}  // namespace rcv::test
