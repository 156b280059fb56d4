// Scan mode against the receiver simulator: where a visit starts, the speed
// keys, the scans it runs and what leaving puts back.
#include "scan/scan_mode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/squelch.h"
#include "desk_fixture.h"
#include "library/frequency_text.h"
#include "library/text_utils.h"
#include "link/serial_port.h"
#include "screen/layout.h"
#include "screen/refresh.h"

namespace rcv::test {
namespace {

const std::string kUp{'\0', 72};
const std::string kDown{'\0', 80};
const std::string kPgUp{'\0', 73};
constexpr char kEsc[] = "\x1B";

std::string SetFrequencyBody(const std::string& text) {
  return std::string{'\x08', '\xE0', '\x00'} + FrequencyData(text);
}

class ScanModeTest : public ConnectedDeskTest {
 protected:
  ScanModeTest() {
    rx.faults.answer_delay = 0.05;  // each seek step takes the receiver's time
    s.Mode = "2";
    RefreshMode(s);
  }

  // Scan mode on `keys`, 0.1 s apart, then Esc `esc_after` seconds after
  // the last one (later than any seek they start needs to run).
  void Run(const std::vector<std::string>& keys, double esc_after = 0.1) {
    double at = io.now;
    for (const auto& k : keys) io.KeyAt(at += 0.1, k);
    io.KeyAt(at + esc_after, kEsc);
    io.stop_time = at + esc_after + 100;
    ScanMode(s);
  }

  // Scan mode on `keys` until it pauses with nothing left to do.
  void RunUntilIdle(const std::vector<std::string>& keys) {
    double at = io.now;
    for (const auto& k : keys) io.KeyAt(at += 0.1, k);
    io.stop_time = at + 100;
    EXPECT_THROW(ScanMode(s), VirtualIdle);
  }

  std::string DelayShown() const { return io.screen.Row(24).substr(59, 19); }

  std::vector<std::string> HelpRows() const {
    std::vector<std::string> rows;
    for (int r = 19; r <= 24; ++r) rows.push_back(io.screen.Row(r));
    return rows;
  }
};

// ---- Where a visit starts ----

struct StartCase {
  const char* name;
  const char* last_stop;
  const char* lower;
  const char* upper;
  const char* start;
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class ScanStartTest : public ScanModeTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(ScanStartTest, TunesToTheStartOnEntry) {
  const StartCase& c = GetParam();
  s.LastScanStop = c.last_stop;
  s.LowerLimit = c.lower;
  s.UpperLimit = c.upper;
  Run({});
  const auto bodies = SentBodies();
  ASSERT_FALSE(bodies.empty());
  EXPECT_EQ(bodies.front(), SetFrequencyBody(c.start));
  // Left straight away: the receiver reported the start in the meantime.
  EXPECT_EQ(s.LastScanStop, c.start);
}

INSTANTIATE_TEST_SUITE_P(
    Visits, ScanStartTest,
    ::testing::Values(
        StartCase{"FirstVisitAtLowerLimit", "", "0144.000000", "0148.000000", "0144.000000"},
        StartCase{"ResumesAtLastStop", "0146.500000", "0144.000000", "0148.000000", "0146.500000"},
        StartCase{"LastStopOnTheUpperLimit", "0148.000000", "0144.000000", "0148.000000",
                  "0148.000000"},
        StartCase{"LimitsMovedAway", "0146.500000", "0150.000000", "0160.000000", "0150.000000"},
        StartCase{"LowerAboveUpper", "0146.500000", "0148.000000", "0144.000000", "0148.000000"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ScanModeTest, SecondVisitResumesWhereTheFirstWasLeft) {
  Run({});
  EXPECT_EQ(s.LastScanStop, "0144.000000");
  io.serial_written.clear();
  s.LowerLimit = "0143.000000";
  Run({});
  EXPECT_EQ(SentBodies().front(), SetFrequencyBody("0144.000000"));
}

// ---- The screen and the way out ----

TEST_F(ScanModeTest, ShowsTheScanHelpAndTheDelayWhilePaused) {
  const auto main_help = HelpRows();
  RunUntilIdle({});
  EXPECT_NE(io.screen.RowText(20).find("<F>aster"), std::string::npos);
  EXPECT_EQ(DelayShown(), "Scan delay:*       ");
  EXPECT_NE(HelpRows(), main_help);
}

TEST_F(ScanModeTest, LeavingRestoresFrequencyModeAndTheMainHelp) {
  const auto main_help = HelpRows();
  s.Mode = "3";
  s.Frequency = "0145.010000";
  rx.mode = 0x05;
  rx.filter = 0x02;
  Run({});
  EXPECT_EQ(rx.frequency_hz, 145010000u);
  EXPECT_EQ(rx.mode, 0x05);
  EXPECT_EQ(rx.filter, 0x02);
  EXPECT_EQ(s.Frequency, "0145.010000");
  EXPECT_EQ(s.Mode, "3");
  const auto bodies = SentBodies();
  ASSERT_GE(bodies.size(), 3u);
  EXPECT_EQ(bodies[bodies.size() - 3], SetFrequencyBody("0145.010000"));
  EXPECT_EQ(bodies.back(), std::string("\x08\xE0\x01\x05\x02", 5));
  EXPECT_EQ(HelpRows(), main_help);
}

TEST_F(ScanModeTest, OtherKeysDoNothing) {
  RunUntilIdle({"x", "7", std::string{'\0', 59}, "\r"});
  EXPECT_EQ(SentBodies().size(), 2u);  // the entry's set and read
  EXPECT_EQ(s.ScanDelay, 1);
}

// ---- Speed keys ----

struct DelayCase {
  const char* name;
  std::int32_t start;
  std::string keys;
  std::int32_t value;
  const char* shown;  // the asterisks and blanks after "Scan delay:"
};

void PrintTo(const DelayCase& c, std::ostream* os) { *os << c.name; }

class ScanDelayTest : public ScanModeTest, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(ScanDelayTest, ChangesAndShowsTheValue) {
  const DelayCase& c = GetParam();
  s.ScanDelay = c.start;
  std::vector<std::string> keys;
  for (char k : c.keys) keys.emplace_back(1, k);
  RunUntilIdle(keys);
  EXPECT_EQ(s.ScanDelay, c.value);
  EXPECT_EQ(DelayShown(), std::string("Scan delay:") + c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ScanDelayTest,
    ::testing::Values(
        DelayCase{"NineteenSlowerFromOne", 1, std::string(19, 'S'), 524288, "******  "},
        DelayCase{"MoreSlowerChangesNothing", 1, std::string(25, 's'), 524288, "******  "},
        DelayCase{"FasterFromOneKeepsOne", 1, "F", 1, "*       "},
        DelayCase{"FasterFromThreeGivesOne", 3, "f", 1, "*       "},
        DelayCase{"SixteenShowsTwo", 16, "", 16, "**      "},
        DelayCase{"ThousandTwentyFourShowsFour", 1024, "", 1024, "****    "},
        DelayCase{"NegativeStopsAtTheSameSize", -1, std::string(25, 'S'), -524288, "******  "}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- Scans ----

TEST_F(ScanModeTest, PausedScanSleepsUntilAKey) {
  RunUntilIdle({});
  // Entry costs a few waits for the receiver; a polling loop would make
  // thousands before the program found nothing left to wait for.
  EXPECT_LT(io.wait_calls, 50u);
}

TEST_F(ScanModeTest, ZeroIncrementRunsNoFrequencySeek) {
  s.Increment = "0000.0";
  Run({kUp, kDown, " "});
  // Entry (set, read) and leaving (set, read, mode): nothing in between.
  EXPECT_EQ(SentBodies().size(), 5u);
}

TEST_F(ScanModeTest, FrequencyScanStopsOnASignalAndPauses) {
  s.Increment = "0100.0";
  rx.signals = {{146.0, 15}};
  Run({kUp}, 60);
  const double stop = NumericValue(s.LastScanStop);
  EXPECT_NEAR(stop, 146.0, 0.0075) << s.LastScanStop;
  EXPECT_EQ(io.KeysWaiting(), 0u);
}

// Upward from just below 1000 MHz the steps are refused: the seek ends by
// itself there, and the scan pauses until the user's next key, which then
// acts in scan mode (here Esc leaves it).
TEST_F(ScanModeTest, ScanIntoARefusedFrequencyPausesThere) {
  s.LowerLimit = "0999.990000";
  s.UpperLimit = "0999.999900";
  s.Increment = "0005.0";
  Run({kUp}, 60);
  EXPECT_EQ(s.LastScanStop, "0999.995000");
  EXPECT_GE(io.now, 60.0);  // paused until the Esc
  EXPECT_LT(SentBodies().size(), 40u);
}

TEST_F(ScanModeTest, EscDuringASeekOnlyEndsTheSeek) {
  // The first Esc reaches the seek; had it left scan mode the second would
  // still be waiting.
  io.KeyAt(0.1, kUp);
  io.KeyAt(0.3, kEsc);
  io.KeyAt(5.0, kEsc);
  io.stop_time = 100;
  ScanMode(s);
  EXPECT_EQ(io.KeysWaiting(), 0u);
  EXPECT_GE(io.now, 5.0);
}

TEST_F(ScanModeTest, ChannelScanStopsOnASignalAndKeepsTheChannel) {
  for (int n : {3, 7}) {
    s.ChannelTable[n].Freq = "0146.000000";
    rx.memory[n] = {false, 146000000, 0x05, 0x01};
  }
  rx.memory[3].hz = 151000000;
  s.ChannelTable[3].Freq = "0151.000000";
  rx.signals = {{146.0, 15}};
  Run({kPgUp}, 60);
  EXPECT_EQ(s.Channel, "07");
  EXPECT_EQ(s.LastScanStop, "0146.000000");
  EXPECT_EQ(rx.frequency_hz, 145010000u);  // the frequency is put back
}

}  // namespace
}  // namespace rcv::test
