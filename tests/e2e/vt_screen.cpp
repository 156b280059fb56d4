/*
 * Wraps a libvterm terminal and its screen layer, so the tests can feed in the program's output
 * and read the cells back as UTF-8 text. Callbacks registered in the constructor keep the cursor,
 * its visibility and the alternate-screen flag in the object, and collect into sent_ whatever the
 * terminal writes back. Encode borrows that same output channel to learn the bytes of a key, so it
 * sets any pending answers aside and restores them afterwards.
 */
#include "vt_screen.h"

#include <vterm.h>

#include <algorithm>
#include <cstdio>

namespace e2e {

namespace {

// Chooses the UTF-8 length by range: under 0x80 one byte, under 0x800 two, under 0x10000 three,
// otherwise four. For example, U+2554 gives 0xE0|2, 0x80|0x15 and 0x80|0x14, which is E2 95 94.
void AppendUtf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

// Static trampolines for libvterm, which hands back the VtScreen registered as user data;
// returning 1 marks the event as handled.
struct VtScreen::Events {
  static int MoveCursor(VTermPos pos, VTermPos, int visible, void* user) {
    auto* self = static_cast<VtScreen*>(user);
    self->cursor_row_ = pos.row + 1;
    self->cursor_column_ = pos.col + 1;
    self->cursor_visible_ = visible != 0;
    return 1;
  }
  static int TermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<VtScreen*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible_ = value->boolean != 0;
    if (prop == VTERM_PROP_ALTSCREEN) self->alt_screen_ = value->boolean != 0;
    return 1;
  }
  // Holds what the terminal emits, whether answers to queries or encoded keys, until TakeAnswers
  // takes it.
  static void Output(const char* bytes, std::size_t length, void* user) {
    static_cast<VtScreen*>(user)->sent_.append(bytes, length);
  }
};

VtScreen::VtScreen(int rows, int columns)
    : vt_(vterm_new(rows, columns)), rows_(rows), columns_(columns) {
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, &Events::Output, this);
  screen_ = vterm_obtain_screen(vt_);
  // The table is static, so the pointer handed to libvterm outlives the constructor; per-object
  // state travels as user data. Only the cursor-move and property slots are filled.
  static const VTermScreenCallbacks callbacks = {
      nullptr, nullptr, &Events::MoveCursor, &Events::TermProp, nullptr, nullptr, nullptr, nullptr};
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

VtScreen::~VtScreen() { vterm_free(vt_); }

void VtScreen::Feed(std::string_view bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
  vterm_screen_flush_damage(screen_);
}

void VtScreen::Resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  vterm_set_size(vt_, rows, columns);
  vterm_screen_flush_damage(screen_);
}

// Clips to the screen: a row outside 1..Rows gives an empty string, and on 80 columns Cells(14, 9,
// 66) reads columns 9 to 74.
std::string VtScreen::Cells(int row, int column, int count) const {
  std::string out;
  if (row < 1 || row > rows_) return out;
  const int last = std::min(columns_, column + count - 1);
  for (int c = std::max(column, 1); c <= last; ++c) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, c - 1}, &cell);
    if (cell.chars[0] == static_cast<std::uint32_t>(-1)) continue;  // right half of a wide glyph
    // An empty cell reads as a space, so positions in the text keep lining up with columns.
    if (cell.chars[0] == 0) {
      out += ' ';
      continue;
    }
    // A cell may hold a base character and combining marks; each is appended up to the first zero.
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i)
      AppendUtf8(out, cell.chars[i]);
  }
  return out;
}

std::string VtScreen::Row(int row) const { return Cells(row, 1, columns_); }

// Searches one row at a time, so text broken across two rows is not found.
bool VtScreen::Contains(std::string_view text) const {
  for (int r = 1; r <= rows_; ++r) {
    if (Row(r).find(text) != std::string::npos) return true;
  }
  return false;
}

std::string VtScreen::Dump() const {
  std::string out = "    ";
  for (int c = 1; c <= columns_; ++c) out += static_cast<char>('0' + c % 10);
  out += '\n';
  for (int r = 1; r <= rows_; ++r) {
    char number[16];
    std::snprintf(number, sizeof number, "%2d |", r);
    out += number + Row(r) + "|\n";
  }
  out += "cursor at row " + std::to_string(cursor_row_) + ", column " +
         std::to_string(cursor_column_) + (cursor_visible_ ? ", visible" : ", hidden") +
         (alt_screen_ ? "; alternate screen" : "");
  return out;
}

std::string VtScreen::Encode(Key key) {
  // Indexed by the Key enumerator, so this order must follow the enum's declaration.
  static constexpr VTermKey kCodes[] = {
      VTERM_KEY_UP,     VTERM_KEY_DOWN,      VTERM_KEY_LEFT,
      VTERM_KEY_RIGHT,  VTERM_KEY_PAGEUP,    VTERM_KEY_PAGEDOWN,
      VTERM_KEY_HOME,   VTERM_KEY_END,       VTERM_KEY_ENTER,
      VTERM_KEY_ESCAPE, VTERM_KEY_BACKSPACE, static_cast<VTermKey>(VTERM_KEY_FUNCTION(1))};
  // The pending answers are set aside, the key's bytes are captured alone, and then the answers
  // are put back so the caller still gets them from TakeAnswers.
  std::string before = TakeAnswers();
  vterm_keyboard_key(vt_, kCodes[static_cast<int>(key)], VTERM_MOD_NONE);
  std::string bytes = TakeAnswers();
  sent_ = before;
  return bytes;
}

std::string VtScreen::Encode(char32_t character) {
  std::string before = TakeAnswers();
  vterm_keyboard_unichar(vt_, character, VTERM_MOD_NONE);
  std::string bytes = TakeAnswers();
  sent_ = before;
  return bytes;
}

std::string VtScreen::TakeAnswers() {
  std::string out;
  out.swap(sent_);
  return out;
}

}  // namespace e2e
