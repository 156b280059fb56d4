// The main loop: the idle identification timer, the two-key look-ahead,
// key dispatch, and the ways out.
#include "desk/main_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desk_fixture.h"
#include "library/text_utils.h"
#include "screen/layout.h"

namespace rcv::test {
namespace {

constexpr char kUnidentified[] = "Unidentified frequency";

std::string PadDescription(const std::string& text) { return PadRight(text, 80); }

class MainLoopTest : public DeskTest {
 protected:
  MainLoopTest() {
    LoadFieldTable(s);
    LoadIncrementPresets(s);
    io.OpenSerial(1, 1200);
    s.PortOpen = true;
    InstallReceivePath(s);
    s.ErrorHandlerInForce = true;
  }

  // Runs turns until the clock passes `until`, and returns the moments at
  // which the identification wrote its message (blanked after each).
  std::vector<double> IdentificationTimes(double until) {
    std::vector<double> times;
    io.stop_time = until;
    try {
      for (;;) {
        BlankDescription();
        const bool idle = MainLoopTurn(s);
        if (io.screen.Row(14).find(kUnidentified) != std::string::npos) times.push_back(io.now);
        if (idle) MainLoopPause(s);
      }
    } catch (const VirtualStop&) {
    }
    return times;
  }

  void BlankDescription() {
    io.MoveCursor(14, 1);
    io.Write(std::string(80, ' '));
  }

  // Runs turns until no key is left and the loop would sleep.
  void RunKeys() {
    io.stop_time = io.now + 100.0;
    try {
      while (io.KeysWaiting() > 0 || !s.LookaheadKey.empty()) {
        if (MainLoopTurn(s)) MainLoopPause(s);
      }
    } catch (const VirtualStop&) {
    }
  }
};

TEST_F(MainLoopTest, IdentificationRunsAtOnceThenEvery3601SecondsWhenIdle) {
  EXPECT_EQ(IdentificationTimes(8000.0), (std::vector<double>{0.0, 3601.0, 7202.0}));
}

TEST_F(MainLoopTest, IdentificationRunsOneSecondAfterAKey) {
  io.KeyAt(10.0, "5");  // a key that does nothing still counts as a key press
  EXPECT_EQ(IdentificationTimes(4000.0), (std::vector<double>{0.0, 11.0, 3612.0}));
}

TEST_F(MainLoopTest, IdentificationRunsAtOnceAfterALongOperation) {
  rx.faults.no_answers = true;            // each receiver read waits its full second
  io.KeyAt(10.0, std::string{'\0', 72});  // Up: a frequency set and a 1.0 s read
  const auto times = IdentificationTimes(100.0);
  ASSERT_EQ(times.size(), 2u);
  EXPECT_EQ(times[1], 11.0);  // the operation began at 10 and lasted 1 s
}

// What the receiver sends on its own at t = 20: a new frequency is named a
// second later, as after a key; a new mode changes nothing to name.
struct SetReportCase {
  const char* name;
  void (*act)(r7000::Receiver&);
  std::vector<double> times;
};

void PrintTo(const SetReportCase& c, std::ostream* os) { *os << c.name; }

class SetReportTest : public MainLoopTest, public ::testing::WithParamInterface<SetReportCase> {};

TEST_P(SetReportTest, IdentificationFollowsAFrequencyTheSetReportsByItself) {
  GetParam().act(rx);
  EXPECT_EQ(IdentificationTimes(4000.0), GetParam().times);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, SetReportTest,
    ::testing::Values(SetReportCase{"DialTurned",
                                    [](r7000::Receiver& r) { r.TurnDial(146000000, 20.0); },
                                    {0.0, 21.0, 3622.0}},
                      SetReportCase{"ModeSwitched",
                                    [](r7000::Receiver& r) { r.SwitchMode(0x02, 0x01, 20.0); },
                                    {0.0, 3601.0}}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(MainLoopTest, IdentificationNamesTheChannelHoldingTheFrequency) {
  s.Frequency = "0145.500000";
  s.ChannelTable[12].Freq = "0145.500000";
  s.ChannelTable[12].Description = PadDescription("Calling channel");
  s.ChannelTable[5] = s.ChannelTable[12];
  s.ChannelTable[5].Description = PadDescription("Repeater output");
  IdentificationTimes(0.5);
  EXPECT_EQ(s.Channel, "05");
  EXPECT_NE(io.screen.Row(14).find("Repeater output"), std::string::npos);
  EXPECT_NE(io.screen.Row(10).find("05"), std::string::npos);
}

struct LookaheadCase {
  const char* name;
  std::vector<std::pair<double, int>> rights;  // (time, count) of Right-arrow keys
  const char* increment;                       // after every key has been handled
};

void PrintTo(const LookaheadCase& c, std::ostream* os) { *os << c.name; }

class LookaheadTest : public MainLoopTest, public ::testing::WithParamInterface<LookaheadCase> {};

TEST_P(LookaheadTest, TakesTwoKeysAndDropsTheBacklog) {
  rx.faults.no_answers = true;
  // Up first: an operation that takes a second, during which keys pile up.
  io.Extended(72);
  for (auto [at, count] : GetParam().rights) {
    for (int i = 0; i < count; ++i) io.KeyAt(at, std::string{'\0', 77});
  }
  RunKeys();
  EXPECT_EQ(s.Increment, GetParam().increment);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, LookaheadTest,
    ::testing::Values(
        // Up and one Right waiting: both run.
        LookaheadCase{"TwoWaiting", {{0.0, 1}}, "0005.0"},
        // Up and two Rights waiting: the second key runs, the third is dropped.
        LookaheadCase{"ThreeWaiting", {{0.0, 2}}, "0005.0"},
        // Keys typed while the first operation runs are dropped as well.
        LookaheadCase{"TypedMeanwhile", {{0.0, 1}, {0.5, 3}}, "0005.0"},
        // With no second key waiting, a key typed meanwhile is taken normally.
        LookaheadCase{"NoSecondKey", {{0.5, 1}}, "0005.0"},
        // Keys after the loop has caught up all run.
        LookaheadCase{"LaterKeys", {{0.5, 1}, {5.0, 1}, {6.0, 1}}, "0012.5"}),
    [](const auto& c) { return std::string(c.param.name); });

// A value refused for its range is explained on row 17 until the next
// key, on the main screen and on the scan screen alike; the identification
// a second later leaves it standing.
struct KeyNoticeCase {
  const char* name;
  std::vector<std::string> keys;  // 0.1 s apart
  const char* notice;
  bool scan;  // the keys end on the scan screen
};

void PrintTo(const KeyNoticeCase& c, std::ostream* os) { *os << c.name; }

class KeyNoticeTest : public MainLoopTest, public ::testing::WithParamInterface<KeyNoticeCase> {
 protected:
  KeyNoticeTest() { DrawMainScreen(s); }

  std::string Row17() const { return io.screen.Cells(17, 2, 78); }

  // The case's keys and then `more`, from now on; main-loop turns until the
  // clock has passed the last key by 5 s, or the program waits for a key
  // that will not come.
  void Run(const std::vector<std::string>& more) {
    double at = io.now;
    for (const std::string& key : GetParam().keys) io.KeyAt(at += 0.1, key);
    for (const std::string& key : more) io.KeyAt(at += 0.1, key);
    io.stop_time = at + 5.0;
    try {
      for (;;) {
        if (MainLoopTurn(s)) MainLoopPause(s);
      }
    } catch (const VirtualStop&) {
    } catch (const VirtualIdle&) {
    }
  }
};

TEST_P(KeyNoticeTest, RangeStaysOnRow17UntilTheNextKey) {
  Run({});
  EXPECT_EQ(Row17(), PadRight(std::string(8, ' ') + GetParam().notice, 78));

  // Again, and then Right: it takes the notice away and does its own work.
  const std::string increment = s.Increment;
  const std::string right{'\0', 77};
  Run(GetParam().scan ? std::vector<std::string>{right, "\x1B"} : std::vector<std::string>{right});
  EXPECT_EQ(Row17(), std::string(78, ' '));
  EXPECT_NE(s.Increment, increment);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, KeyNoticeTest,
    ::testing::Values(
        KeyNoticeCase{
            "MainFrequency", {"F", "2", "5", "0", "0", "\r"}, "25.0000 to 1999.0000 MHz", false},
        KeyNoticeCase{"MainStep", {"I", "0", "\r"}, ".1 to 9999.9 kHz", false},
        KeyNoticeCase{
            "ScanUpperLimit", {"S", "U", "1", "2", "\r"}, "25.0000 to 1999.0000 MHz", true},
        KeyNoticeCase{"ScanStep", {"S", "I", "0", "\r"}, ".1 to 9999.9 kHz", true}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(MainLoopTest, LowerCaseLettersActLikeUpperCase) {
  // Apart in time, so that the look-ahead does not take the digit.
  io.KeyAt(0.0, "i");
  io.KeyAt(0.1, "7");
  io.KeyAt(0.2, "\r");
  RunKeys();
  EXPECT_EQ(s.Increment, "0007.0");
}

TEST_F(MainLoopTest, LowerCasePOpensTheConfigurationScreen) {
  io.KeyAt(0.0, "p");
  io.KeyAt(0.1, "x");  // leaves it, redrawing the main screen
  RunKeys();
  EXPECT_NE(io.screen.Row(19).find("FREQUENCY"), std::string::npos);
  EXPECT_NE(io.screen.Row(2).find("Version 1.0"), std::string::npos);
}

TEST_F(MainLoopTest, KeysWithoutAnOperationDoNothing) {
  io.Type("\\\r 56789");
  for (int scan : {59, 68, 71, 79}) io.Extended(scan);  // F1, F10, Home, End
  RunKeys();
  EXPECT_EQ(io.serial_written, "");
  EXPECT_EQ(s.Increment, "0001.0");
  EXPECT_EQ(s.Mode, "");
}

TEST_F(MainLoopTest, IdleLoopSleepsInsteadOfPolling) {
  IdentificationTimes(7300.0);
  // Two turns per identification hour: nothing in between wakes the loop.
  EXPECT_LE(io.wait_calls, 6u);
}

}  // namespace
}  // namespace rcv::test
