// An 80 x 25 grid of code-page-437 cells with a cursor: the screen as both
// the virtual platform and the terminal keep it, so that the terminal can
// be repainted whole after it has been too small.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace rcv {

class CellGrid {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

  CellGrid() { Clear(); }

  void Clear();
  void MoveCursor(int row, int column);
  // Every byte becomes the cell's glyph, control bytes included: text from
  // a file never moves the cursor but by one cell.
  void Write(std::string_view bytes);
  // Column 1 of the next row; from row 25 the grid scrolls up one row.
  void NewLine();

  int CursorRow() const { return row_; }
  int CursorColumn() const { return column_; }
  bool CursorVisible() const { return cursor_visible_; }
  void ShowCursor(bool visible) { cursor_visible_ = visible; }

  unsigned char Cell(int row, int column) const { return cells_[row - 1][column - 1]; }
  // Row `row` as 80 bytes of code page 437.
  std::string Row(int row) const;
  // Row `row` in UTF-8, trailing blanks kept.
  std::string RowText(int row) const;
  // The whole grid in UTF-8, one line per row.
  std::string Text() const;

  // Rows changed since the last call (bit r-1 for row r); cleared by it.
  unsigned TakeDirtyRows();

 private:
  void Scroll();

  std::array<std::array<unsigned char, kColumns>, kRows> cells_{};
  int row_ = 1;
  int column_ = 1;
  bool cursor_visible_ = false;
  unsigned dirty_ = 0;
};

}  // namespace rcv
