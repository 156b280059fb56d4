// A terminal emulator for the tests (libvterm): everything the program
// writes to its terminal goes in, and the tests read the cells back as text,
// with the cursor, its visibility and whether the alternate screen is in use.
// Keys are encoded as the terminal sends them in its current modes
// (application cursor keys and so on).
#pragma once

#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

namespace e2e {

enum class Key {
  kUp,
  kDown,
  kLeft,
  kRight,
  kPageUp,
  kPageDown,
  kHome,
  kEnd,
  kEnter,
  kEscape,
  kBackspace,
  kF1
};

class VtScreen {
 public:
  VtScreen(int rows, int columns);
  ~VtScreen();
  VtScreen(const VtScreen&) = delete;
  VtScreen& operator=(const VtScreen&) = delete;

  // Output of the program.
  void Feed(std::string_view bytes);
  void Resize(int rows, int columns);

  int Rows() const { return rows_; }
  int Columns() const { return columns_; }
  // Rows and columns count from 1.  One character per cell, blanks included,
  // encoded as UTF-8.
  std::string Row(int row) const;
  std::string Cells(int row, int column, int count) const;
  bool Contains(std::string_view text) const;
  // The whole screen with a ruler, for failure messages.
  std::string Dump() const;

  int CursorRow() const { return cursor_row_; }
  int CursorColumn() const { return cursor_column_; }
  bool CursorVisible() const { return cursor_visible_; }
  bool AltScreen() const { return alt_screen_; }

  // The bytes the terminal sends for a key, or for a typed character.
  std::string Encode(Key key);
  std::string Encode(char32_t character);
  // What the terminal sent on its own (answers to the program's queries);
  // the caller passes it on to the program.
  std::string TakeAnswers();

  // For the libvterm callbacks.
  struct Events;

 private:
  VTerm* vt_;
  VTermScreen* screen_;
  int rows_;
  int columns_;
  int cursor_row_ = 1;
  int cursor_column_ = 1;
  bool cursor_visible_ = true;
  bool alt_screen_ = false;
  std::string sent_;  // bytes the terminal produced, not yet taken
};

}  // namespace e2e
