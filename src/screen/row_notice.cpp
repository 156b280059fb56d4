#include "screen/row_notice.h"

#include "core/program_state.h"
#include "screen/key_prompts.h"
#include "screen/layout.h"

namespace rcv {
namespace {

constexpr int kFirstColumn = 2;  // inside the frame
constexpr std::size_t kWidth = 78;
constexpr int kQuestionColumn = 10;  // where questions on the row begin

void BlankRow(ProgramState& s) {
  s.io.MoveCursor(kQuestionRow, kFirstColumn);
  s.io.Write(std::string(kWidth, ' '));
}

}  // namespace

void ShowRowNotice(ProgramState& s, const std::string& text) {
  BlankRow(s);
  // In line with the questions when it fits there, else from the frame.
  const bool fits = text.size() <= kWidth - (kQuestionColumn - kFirstColumn);
  s.io.MoveCursor(kQuestionRow, fits ? kQuestionColumn : kFirstColumn);
  s.io.Write(text.substr(0, kWidth));
  WaitForKey(s);
  BlankRow(s);
}

}  // namespace rcv
