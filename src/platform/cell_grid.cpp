#include "platform/cell_grid.h"

#include "library/cp437_text.h"
#include "library/unicode_text.h"

namespace rcv {

void CellGrid::Clear() {
  for (auto& row : cells_) row.fill(Cell{});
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
  cells_[kRows - 1].fill(Cell{});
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

void CellGrid::Free(int width) {
  auto& row = cells_[row_ - 1];
  const int at = column_ - 1;
  if (row[at].width == 0 && at > 0) row[at - 1] = Cell{};
  const int last = at + width - 1;
  if (last < kColumns && row[last].width == 2 && last + 1 < kColumns) row[last + 1] = Cell{};
  if (width == 2 && row[at].width == 2 && at + 1 < kColumns) row[at + 1] = Cell{};
}

void CellGrid::Advance(int width) {
  column_ += width;
  if (column_ <= kColumns) return;
  if (row_ < kRows) {
    column_ = 1;
    ++row_;
  } else {
    column_ = kColumns;  // the last cell of the screen keeps the cursor: nothing scrolls
  }
}

void CellGrid::Write(std::string_view text) {
  // The cell this write filled last, for the marks that follow.
  Cell* last = nullptr;
  for (std::size_t at = 0; at < text.size();) {
    const Character ch = CharacterAt(text, at);
    at += ch.length;
    const int width = CharacterWidth(ch.c);
    if (width == 0) {
      // A mark goes on the character before it; other characters of no
      // width (joiners, direction marks) show nothing.
      if (last != nullptr && IsMark(ch.c)) AppendUtf8(last->text, ch.c);
      continue;
    }
    if (width == 2 && column_ == kColumns) {
      // No room for both halves: a blank, and the character on the next row.
      Free(1);
      cells_[row_ - 1][column_ - 1] = Cell{};
      dirty_ |= 1u << (row_ - 1);
      if (row_ == kRows) continue;
      Advance(1);
    }
    Free(width);
    auto& row = cells_[row_ - 1];
    Cell& cell = row[column_ - 1];
    cell.text.clear();
    AppendUtf8(cell.text, ShownCharacter(ch.c));
    cell.width = width;
    if (width == 2) row[column_] = Cell{"", 0};
    last = &cell;
    dirty_ |= 1u << (row_ - 1);
    Advance(width);
  }
}

std::string CellGrid::Cells(int row, int column, int count) const {
  std::string out;
  for (int c = column; c < column + count && c <= kColumns; ++c) {
    if (c >= 1) out += At(row, c).text;
  }
  return out;
}

std::string CellGrid::Text() const {
  std::string out;
  for (int r = 1; r <= kRows; ++r) {
    out += Row(r);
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
