// An 80 x 25 grid of character cells with a cursor: the screen as both the
// virtual platform and the terminal keep it, so that the terminal can be
// repainted whole after it has been too small.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace rcv {

class CellGrid {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

  // What one cell shows: a character with the marks on it, in UTF-8, and
  // the columns it takes.  A wide character takes 2 and the cell after it
  // is its right half, of width 0 and no text.
  struct Cell {
    std::string text = " ";
    int width = 1;
  };

  CellGrid() { Clear(); }

  void Clear();
  void MoveCursor(int row, int column);
  // Writes UTF-8 text at the cursor and moves it on by the columns each
  // character takes, from column 80 to column 1 of the next row.  Every
  // character shows as itself, a control character as its PC glyph: text
  // from a file never moves the cursor but by its columns.  Writing the
  // last cell of row 25 never scrolls.
  void Write(std::string_view text);
  // Column 1 of the next row; from row 25 the grid scrolls up one row.
  void NewLine();

  int CursorRow() const { return row_; }
  int CursorColumn() const { return column_; }
  bool CursorVisible() const { return cursor_visible_; }
  void ShowCursor(bool visible) { cursor_visible_ = visible; }

  const Cell& At(int row, int column) const { return cells_[row - 1][column - 1]; }
  // The text of `count` columns of row `row` from `column` on, in UTF-8; a
  // wide character counts in full when its left half is among them.
  std::string Cells(int row, int column, int count) const;
  // Row `row` in UTF-8, trailing blanks kept.
  std::string Row(int row) const { return Cells(row, 1, kColumns); }
  // The whole grid in UTF-8, one line per row.
  std::string Text() const;

  // Rows changed since the last call (bit r-1 for row r); cleared by it.
  unsigned TakeDirtyRows();

 private:
  void Scroll();
  // Makes the cell at the cursor free for a character `width` columns
  // wide: wide characters cut in half there become blanks.
  void Free(int width);
  // Moves the cursor on by `width` columns.
  void Advance(int width);

  std::array<std::array<Cell, kColumns>, kRows> cells_{};
  int row_ = 1;
  int column_ = 1;
  bool cursor_visible_ = false;
  unsigned dirty_ = 0;
};

}  // namespace rcv
