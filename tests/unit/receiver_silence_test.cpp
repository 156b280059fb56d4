// A receiver that is switched off while its interface still echoes: after
// three unanswered commands in a row row 17 says so, and the first answer
// takes the notice away.
#include <gtest/gtest.h>

#include <string>

#include "core/events.h"
#include "desk_fixture.h"
#include "radio/tuning.h"

namespace rcv::test {
namespace {

constexpr char kSilence[] = "The receiver at address 08 does not answer: is it switched on?";

class SilenceTest : public ConnectedDeskTest {
 protected:
  bool NoticeShown() const { return io.screen.Row(17).find(kSilence) != std::string::npos; }
  bool RowBlank() const { return Cells(17, 2, 78) == std::string(78, ' '); }

  // One read of the frequency, answered or not.
  void Read(bool answered) {
    rx.faults.no_answers = !answered;
    FreqRead(s);
  }
};

TEST_F(SilenceTest, ThirdUnansweredCommandInARowBringsTheNotice) {
  struct Case {
    const char* answers;  // one letter a read: y answered, n not
    bool shown;
  };
  const Case cases[] = {
      {"nn", false},    {"nnn", true},
      {"nnnnn", true},  {"nnynn", false},  // an answer in between starts the count again
      {"nnny", false},                     // the first answer takes it away
      {"nnnyn", false}, {"nnnynnn", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    Read(true);
    ASSERT_TRUE(RowBlank());
    for (const char* a = c.answers; *a != '\0'; ++a) Read(*a == 'y');
    EXPECT_EQ(NoticeShown(), c.shown) << io.screen.Row(17);
    if (!c.shown) {
      EXPECT_TRUE(RowBlank()) << io.screen.Row(17);
    }
  }
}

TEST_F(SilenceTest, NoticeIsCentredAndLeavesTheCursorWhereItWas) {
  io.MoveCursor(6, 12);
  for (int i = 0; i < 3; ++i) Read(false);
  const std::string row = io.screen.Cells(17, 2, 78);  // inside the frame
  const std::size_t at = row.find(kSilence);
  ASSERT_NE(at, std::string::npos);
  const std::size_t after = 78 - at - std::string(kSilence).size();
  EXPECT_LE(at > after ? at - after : after - at, 1u) << row;  // centred
  EXPECT_EQ(io.CursorRow(), 6);
  EXPECT_EQ(io.CursorColumn(), 12);
}

// The receiver at another address (--civ-address 34) is named by it; the
// simulated one, at 08, answers no frame to 34.
TEST_F(SilenceTest, NoticeNamesTheAddressInUse) {
  s.ReceiverAddress = 0x34;
  for (int i = 0; i < 3; ++i) FreqRead(s);
  EXPECT_NE(
      io.screen.Row(17).find("The receiver at address 34 does not answer: is it switched on?"),
      std::string::npos)
      << io.screen.Row(17);
}

// The set reports a turn of its dial: that is an answer too.
TEST_F(SilenceTest, ReportFromTheSetTakesTheNoticeAway) {
  for (int i = 0; i < 3; ++i) Read(false);
  ASSERT_TRUE(NoticeShown());
  rx.faults.no_answers = false;
  rx.TurnDial(146000000, io.now);
  io.stop_time = io.now + 1.0;
  try {
    WaitUntil(s, io.now + 0.5);
  } catch (const VirtualStop&) {
  }
  EXPECT_EQ(s.Frequency, "0146.000000");
  EXPECT_TRUE(RowBlank()) << io.screen.Row(17);
}

}  // namespace
}  // namespace rcv::test
