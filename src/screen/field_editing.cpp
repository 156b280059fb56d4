#include "screen/field_editing.h"

#include <string>

#include "core/events.h"
#include "core/program_state.h"
#include "library/text_utils.h"
#include "library/unicode_text.h"
#include "platform/keys.h"
#include "screen/layout.h"

namespace rcv {

const char kBanner[] =
    " Version 1.0"
    "         "
    "ICOM IC-R7000 Receiver Control Desk"
    "      "
    "rcvdesk project";
static_assert(sizeof(kBanner) - 1 == 77, "the banner fills the title line less one blank");

namespace {

constexpr char kEnter = 13;
constexpr char kEsc = 27;
constexpr char kBackspace = 8;

// The text up to its first "~" (all of it when there is none).
std::string Visible(const std::string& text) { return text.substr(0, text.find('~')); }

// The field record of n, or null for a number outside the table.
const ScreenField* FieldOf(const ProgramState& s, int n) {
  if (n < 1 || n >= static_cast<int>(s.Fields.size())) return nullptr;
  const ScreenField& field = s.Fields[static_cast<std::size_t>(n)];
  return field.Row == 0 ? nullptr : &field;
}

// Field n's prompt on the title line, then the cursor at its value.
bool StartFieldEdit(ProgramState& s, int n) {
  const ScreenField* field = FieldOf(s, n);
  if (!field) return false;
  WriteAt(s, 2, 2, CenterText(Visible(field->Prompt), 78));
  s.io.MoveCursor(field->Row + 1, field->Column + 1);
  return true;
}

// Shows the cursor at (row, column) and waits for one key; extended keys
// (zero byte and scan code) come back as they are and no editor uses them.
std::string ReadEditKey(ProgramState& s, int row, int column) {
  s.io.MoveCursor(row, column);
  s.io.ShowCursor(true);
  return ReadKeyWaiting(s);
}

bool IsDigit(const std::string& key) { return key.size() == 1 && key[0] >= '0' && key[0] <= '9'; }

}  // namespace

void DrawField(ProgramState& s, int n) {
  const ScreenField* field = FieldOf(s, n);
  if (!field) return;
  const std::string label = Visible(field->Label);
  const int width = DisplayWidth(label) + 2;
  DrawSingleBox(s, field->Row, field->Column, 3, width);
  WriteAt(s, field->Row - 1, field->Column + 1, label);
}

int FieldWidth(const ProgramState& s, int n) {
  const ScreenField* field = FieldOf(s, n);
  return field ? DisplayWidth(Visible(field->Label)) : 0;
}

void WriteAt(ProgramState& s, int row, int column, const std::string& text) {
  s.io.MoveCursor(row, column);
  s.io.Write(text);
}

void WriteKeepingCursor(ProgramState& s, int row, int column, const std::string& text) {
  const int cursor_row = s.io.CursorRow();
  const int cursor_column = s.io.CursorColumn();
  WriteAt(s, row, column, text);
  s.io.MoveCursor(cursor_row, cursor_column);
}

void ShowValue(ProgramState& s, const std::string& text, int n) {
  const ScreenField* field = FieldOf(s, n);
  if (!field) return;
  // This may run in the middle of an edit (a report from the receiver):
  // the cursor goes back where the editor had it.
  WriteKeepingCursor(s, field->Row + 1, field->Column + 1, text);
}

void EditNumberField(ProgramState& s, std::string& value, int n) {
  if (!StartFieldEdit(s, n)) {
    s.EscapePressed = true;  // nothing to edit: the caller abandons
    return;
  }
  EditNumber(s, value);
  ShowBanner(s);
}

void EditTextField(ProgramState& s, std::string& value, int n) {
  if (!StartFieldEdit(s, n)) {
    s.EscapePressed = true;
    return;
  }
  EditText(s, value, FieldWidth(s, n));
  ShowBanner(s);
}

void EditNumber(ProgramState& s, std::string& value) {
  enum class Outcome { kFraction, kAccept, kCancel };
  const int row = s.io.CursorRow();
  const int c0 = s.io.CursorColumn();
  const std::size_t dot = value.find('.');
  const int length = static_cast<int>(value.size());
  const int integers = dot == std::string::npos ? length : static_cast<int>(dot);
  const int fractions = dot == std::string::npos ? 0 : length - integers - 1;
  const auto at = [](int position) { return static_cast<std::size_t>(position - 1); };

  std::string w = value;
  s.io.Write(w);

  // Integer phase: digits enter from the right, as on a calculator.
  Outcome outcome = Outcome::kFraction;
  for (int p = integers;;) {
    WriteAt(s, row, c0, w.substr(0, static_cast<std::size_t>(integers)));
    if (p < 1) break;
    const std::string k = ReadEditKey(s, row, c0 + integers - 1);
    if (IsDigit(k)) {
      if (p == integers) {
        w = std::string(static_cast<std::size_t>(integers - 1), '0') + k;
        if (fractions > 0) {
          w += '.' + std::string(static_cast<std::size_t>(fractions), '0');
          WriteAt(s, row, c0 + integers + 1, w.substr(at(integers + 2)));
        }
      } else {
        for (int i = p; i < integers; ++i) w[at(i)] = w[at(i + 1)];
        w[at(integers)] = k[0];
      }
      --p;
    } else if (k == ".") {
      break;
    } else if (k == std::string(1, kEnter)) {
      outcome = Outcome::kAccept;
      break;
    } else if (k == std::string(1, kEsc)) {
      outcome = Outcome::kCancel;
      break;
    }
  }

  // Fraction phase: digits overwrite from the left, with no zeroing first
  // when "." was typed before any digit.
  for (int q = integers + 2; outcome == Outcome::kFraction && q <= integers + 1 + fractions;) {
    const std::string k = ReadEditKey(s, row, c0 + q - 1);
    if (IsDigit(k)) {
      w[at(q)] = k[0];
      s.io.Write(k);
      ++q;
    } else if (k == std::string(1, kEnter)) {
      outcome = Outcome::kAccept;
    } else if (k == std::string(1, kEsc)) {
      outcome = Outcome::kCancel;
    }
  }

  // Esc leaves the value as it was; what was typed stays on the screen
  // until the caller writes the field again.
  if (outcome != Outcome::kCancel) value = w;
  s.EscapePressed = outcome == Outcome::kCancel;
  s.io.ShowCursor(false);
}

void EditText(ProgramState& s, std::string& value, int max_length) {
  const std::string original = value;
  std::string w = value;
  s.EscapePressed = false;
  const int row = s.io.CursorRow();
  const int c0 = s.io.CursorColumn();
  int c = c0 + DisplayWidth(w);
  s.io.Write(w);

  for (;;) {
    const std::string k = ReadEditKey(s, row, c);
    if (k.empty() || IsExtendedKey(k)) continue;
    const auto ch = static_cast<unsigned char>(k[0]);
    if (k.size() > 1 || ch > 31) {
      // Any character but a control, typed or composed: the text is kept
      // normalised, so a mark typed after its letter joins it.
      const std::string typed = TextFromBytes(w + k);
      if (DisplayWidth(typed) <= max_length) {
        if (typed == w + k) {
          WriteAt(s, row, c, k);
        } else {
          WriteAt(s, row, c0, typed);
        }
        w = typed;
        c = c0 + DisplayWidth(w);
      }
    } else if (ch == kEsc) {
      WriteAt(s, row, c0, PadRight(original, max_length));
      s.EscapePressed = true;
      break;
    } else if (ch == kEnter) {
      value = w;
      break;
    } else if (ch == kBackspace && !w.empty()) {
      // The last character goes with the marks on it.
      w.erase(LastCharacterStart(w));
      const int end = c;
      c = c0 + DisplayWidth(w);
      WriteAt(s, row, c, std::string(static_cast<std::size_t>(end - c), ' '));
    }
  }
  s.io.ShowCursor(false);
}

std::string CenterText(const std::string& text, int width) {
  const int gap = width - DisplayWidth(text);
  if (gap <= 0) return text;
  const int before = gap / 2;
  return std::string(static_cast<std::size_t>(before), ' ') + text +
         std::string(static_cast<std::size_t>(gap - before), ' ');
}

void ShowBanner(ProgramState& s) { WriteAt(s, 2, 2, kBanner); }

void ClearWorkArea(ProgramState& s) {
  for (int row = 4; row <= 16; ++row) WriteAt(s, row, 2, std::string(78, ' '));
}

}  // namespace rcv
