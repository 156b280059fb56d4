// A save that fails at the exit, as a user sees it: the question on row 17,
// and the reason printed as a line once the terminal is restored (the path
// a fatal error's report takes too).
#include <sys/stat.h>

#include "journey_fixture.h"

namespace e2e {
namespace {

class Ending : public JourneyFixture {
 protected:
  // What the program wrote after it left the alternate screen, line ends
  // as the terminal shows them ("\r\n" taken as "\n").
  std::string LastWords() {
    const std::string& all = desk.Transcript();
    const std::size_t left = all.rfind("\x1B[?1049l");
    std::string tail = left == std::string::npos ? all : all.substr(left + 8);
    std::string words;
    for (std::size_t i = 0; i < tail.size(); ++i) {
      if (tail[i] == '\r' && i + 1 < tail.size() && tail[i + 1] == '\n') continue;
      words += tail[i];
    }
    return words;
  }
};

TEST_F(Ending, FailedSaveAtEscAsksAndLeavesOnlyOnY) {
  ASSERT_NO_FATAL_FAILURE(SitDown());
  const std::string before = desk.ReadFile("RCVDESK.CFG");
  ASSERT_EQ(chmod(desk.PathOf("RCVDESK.CFG").c_str(), 0444), 0);
  const std::string question = "RCVDESK.CFG not saved: Permission denied.  Leave anyway (Y/N)?";
  desk.Press(Key::kEscape);
  ASSERT_TRUE(desk.WaitForText(question));
  // In line with the other notices, from column 10.
  EXPECT_EQ(desk.Screen().Cells(17, 2, 8 + question.size()), std::string(8, ' ') + question);
  desk.Type("n");
  ASSERT_TRUE(desk.WaitForScreen(
      [](const VtScreen& s) {
        return s.Cells(17, 2, 78).find_first_not_of(' ') == std::string::npos;
      },
      "row 17 blank again"));
  desk.Press(Key::kUp);  // still at work
  ASSERT_TRUE(desk.WaitForValue(kFrequencySpot, "0145.011000"));

  desk.Press(Key::kEscape);
  ASSERT_TRUE(desk.WaitForText(question));
  desk.Type("y");
  ASSERT_TRUE(desk.WaitForExit());
  EXPECT_EQ(desk.ExitCode(), 1);
  const std::string words = LastWords();
  EXPECT_TRUE(words.ends_with("RCVDESK.CFG not saved: Permission denied\n")) << words;
  EXPECT_EQ(words.find("\xE2\x97\x99"), std::string::npos) << words;  // no ◙ for a line end
  EXPECT_EQ(desk.ReadFile("RCVDESK.CFG"), before);
  EXPECT_FALSE(desk.Screen().AltScreen());
}

}  // namespace
}  // namespace e2e
