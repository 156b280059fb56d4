#include "screen/row_notice.h"

#include "core/program_state.h"
#include "library/text_utils.h"
#include "library/unicode_text.h"
#include "screen/field_editing.h"
#include "screen/key_prompts.h"
#include "screen/layout.h"

namespace rcv {
namespace {

constexpr int kFirstColumn = 2;  // inside the frame
constexpr int kWidth = 78;
constexpr int kQuestionColumn = 10;  // where questions on the row begin
// A notice until the next key ends here, left of what scan mode shows on
// the row (its resume rule).
constexpr int kKeyNoticeLastColumn = 58;

void BlankRow(ProgramState& s) {
  s.io.MoveCursor(kQuestionRow, kFirstColumn);
  s.io.Write(std::string(static_cast<std::size_t>(kWidth), ' '));
}

// The text on a blank row 17: in line with the questions when it fits
// there, else from the frame.
void WriteNotice(ProgramState& s, const std::string& text) {
  BlankRow(s);
  const bool fits = DisplayWidth(text) <= kWidth - (kQuestionColumn - kFirstColumn);
  s.io.MoveCursor(kQuestionRow, fits ? kQuestionColumn : kFirstColumn);
  s.io.Write(CutToWidth(text, kWidth));
  // Whatever stood on the row has gone.
  s.SilenceNoticeShown = false;
}

}  // namespace

void ShowRowNotice(ProgramState& s, const std::string& text) {
  WriteNotice(s, text);
  WaitForKey(s);
  BlankRow(s);
}

void ShowNamedNotice(ProgramState& s, const std::string& name, const std::string& rest) {
  // Within the margin the other notices keep.
  ShowRowNotice(s, NameAndRest(name, rest, kWidth - (kQuestionColumn - kFirstColumn)));
}

void ShowKeyNotice(ProgramState& s, const std::string& text) {
  // A notice centred over the whole row would leave pieces behind.
  if (s.SilenceNoticeShown) {
    WriteKeepingCursor(s, kQuestionRow, kFirstColumn, std::string(kWidth, ' '));
    s.SilenceNoticeShown = false;
  }
  const int width = kKeyNoticeLastColumn - kFirstColumn + 1;
  const int indent = kQuestionColumn - kFirstColumn;
  const std::string row = DisplayWidth(text) <= width - indent
                              ? std::string(static_cast<std::size_t>(indent), ' ') + text
                              : std::string(CutToWidth(text, width));
  WriteKeepingCursor(s, kQuestionRow, kFirstColumn, PadRight(row, width));
  s.KeyNoticeShown = true;
}

void EndKeyNotice(ProgramState& s) {
  if (!s.KeyNoticeShown) return;
  WriteKeepingCursor(s, kQuestionRow, kFirstColumn,
                     std::string(kKeyNoticeLastColumn - kFirstColumn + 1, ' '));
  s.KeyNoticeShown = false;
}

void ShowCentredNotice(ProgramState& s, const std::string& text) {
  WriteKeepingCursor(s, kQuestionRow, kFirstColumn,
                     CenterText(text.substr(0, static_cast<std::size_t>(kWidth)), kWidth));
}

}  // namespace rcv
