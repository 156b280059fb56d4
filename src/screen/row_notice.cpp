#include "screen/row_notice.h"

#include "core/program_state.h"
#include "library/unicode_text.h"
#include "screen/key_prompts.h"
#include "screen/layout.h"

namespace rcv {
namespace {

constexpr int kFirstColumn = 2;  // inside the frame
constexpr int kWidth = 78;
constexpr int kQuestionColumn = 10;  // where questions on the row begin

void BlankRow(ProgramState& s) {
  s.io.MoveCursor(kQuestionRow, kFirstColumn);
  s.io.Write(std::string(static_cast<std::size_t>(kWidth), ' '));
}

}  // namespace

void ShowRowNotice(ProgramState& s, const std::string& text) {
  BlankRow(s);
  // In line with the questions when it fits there, else from the frame.
  const bool fits = DisplayWidth(text) <= kWidth - (kQuestionColumn - kFirstColumn);
  s.io.MoveCursor(kQuestionRow, fits ? kQuestionColumn : kFirstColumn);
  s.io.Write(CutToWidth(text, kWidth));
  WaitForKey(s);
  BlankRow(s);
}

}  // namespace rcv
