#include "screen/row_notice.h"

#include "core/program_state.h"
#include "screen/key_prompts.h"

namespace rcv {
namespace {

constexpr int kRow = 17;
constexpr int kFirstColumn = 2;  // inside the frame
constexpr std::size_t kWidth = 78;
constexpr int kQuestionColumn = 10;  // where questions on the row begin

void BlankRow(ProgramState& s) {
  s.io.MoveCursor(kRow, kFirstColumn);
  s.io.Write(std::string(kWidth, ' '));
}

// The text on a blank row 17: in line with the questions when it fits
// there, else from the frame.
void WriteNotice(ProgramState& s, const std::string& text) {
  BlankRow(s);
  const bool fits = text.size() <= kWidth - (kQuestionColumn - kFirstColumn);
  s.io.MoveCursor(kRow, fits ? kQuestionColumn : kFirstColumn);
  s.io.Write(text.substr(0, kWidth));
  // Whatever stood on the row has gone.
  s.SilenceNoticeShown = false;
}

}  // namespace

void ShowRowNotice(ProgramState& s, const std::string& text) {
  WriteNotice(s, text);
  WaitForKey(s);
  BlankRow(s);
}

void ShowKeyNotice(ProgramState& s, const std::string& text) {
  const int row = s.io.CursorRow();
  const int column = s.io.CursorColumn();
  WriteNotice(s, text);
  s.io.MoveCursor(row, column);
  s.KeyNoticeShown = true;
}

void EndKeyNotice(ProgramState& s) {
  if (!s.KeyNoticeShown) return;
  s.KeyNoticeShown = false;
  const int row = s.io.CursorRow();
  const int column = s.io.CursorColumn();
  BlankRow(s);
  s.SilenceNoticeShown = false;
  s.io.MoveCursor(row, column);
}

}  // namespace rcv
