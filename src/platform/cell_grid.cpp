#include "platform/cell_grid.h"

#include "library/cp437_text.h"

namespace rcv {

void CellGrid::Clear() {
  for (auto& row : cells_) row.fill(' ');
  row_ = 1;
  column_ = 1;
  dirty_ = (1u << kRows) - 1;
}

void CellGrid::MoveCursor(int row, int column) {
  row_ = row < 1 ? 1 : (row > kRows ? kRows : row);
  column_ = column < 1 ? 1 : (column > kColumns ? kColumns : column);
}

void CellGrid::Scroll() {
  for (int r = 0; r + 1 < kRows; ++r) cells_[r] = cells_[r + 1];
  cells_[kRows - 1].fill(' ');
  dirty_ = (1u << kRows) - 1;
}

void CellGrid::NewLine() {
  column_ = 1;
  if (row_ == kRows) {
    Scroll();
  } else {
    ++row_;
  }
}

void CellGrid::Write(std::string_view bytes) {
  for (unsigned char b : bytes) {
    cells_[row_ - 1][column_ - 1] = b;
    dirty_ |= 1u << (row_ - 1);
    if (column_ < kColumns) {
      ++column_;
    } else if (row_ < kRows) {
      column_ = 1;
      ++row_;
    }
    // The last cell of the screen keeps the cursor: nothing scrolls.
  }
}

std::string CellGrid::Row(int row) const {
  const auto& cells = cells_[row - 1];
  return std::string(cells.begin(), cells.end());
}

std::string CellGrid::RowText(int row) const {
  return Utf8FromCp437(Row(row), ControlBytes::kGlyphs);
}

std::string CellGrid::Text() const {
  std::string out;
  for (int r = 1; r <= kRows; ++r) {
    out += RowText(r);
    out += '\n';
  }
  return out;
}

unsigned CellGrid::TakeDirtyRows() {
  const unsigned d = dirty_;
  dirty_ = 0;
  return d;
}

}  // namespace rcv
