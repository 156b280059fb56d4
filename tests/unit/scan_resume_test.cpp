// Scans that go on by themselves and pace themselves, against the receiver
// simulator on the virtual clock: the resume rule of key R, the range kept
// while it is on, the dwell of ScanDelay, and key B in scan mode.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/lockouts.h"
#include "desk_fixture.h"
#include "library/frequency_text.h"
#include "radio/seek.h"
#include "radio/tuning.h"
#include "scan/scan_mode.h"
#include "screen/refresh.h"

namespace rcv::test {
namespace {

const std::string kUp{'\0', 72};
const std::string kDown{'\0', 80};
const std::string kPgUp{'\0', 73};
constexpr char kEsc[] = "\x1B";

// What the program wrote on the line, with the virtual time of each write.
class TimedPeer : public SerialPeer {
 public:
  struct Write {
    double at;
    std::string bytes;
  };
  explicit TimedPeer(SerialPeer& inner) : inner_(inner) {}
  void Receive(std::string_view bytes, double now) override {
    writes.push_back({now, std::string(bytes)});
    inner_.Receive(bytes, now);
  }
  std::string Transmit(double now) override { return inner_.Transmit(now); }
  double NextDue() const override { return inner_.NextDue(); }

  std::vector<Write> writes;

 private:
  SerialPeer& inner_;
};

// A set-frequency command sent: when, and to what (Hz).
struct SetSent {
  double at;
  std::uint64_t hz;
};

class ScanResumeTest : public ConnectedDeskTest {
 protected:
  ScanResumeTest() : timed(peer) {
    io.peer = &timed;
    rx.faults.answer_delay = 0.05;  // each step takes the receiver's time
    s.Mode = "2";
    RefreshMode(s);
    s.LowerLimit = "0144.000000";
    s.UpperLimit = "0145.000000";
    s.Increment = "0025.0";
  }

  // Scan mode on `keys` at their times (and any scripted before).
  void Run(const std::vector<std::pair<double, std::string>>& keys) {
    for (const auto& [at, key] : keys) io.KeyAt(at, key);
    io.stop_time = (keys.empty() ? io.now : keys.back().first) + 100;
    ScanMode(s);
  }

  std::vector<SetSent> Sets() const {
    std::vector<SetSent> sets;
    for (const auto& w : timed.writes) {
      if (w.bytes.size() != 11 || w.bytes.compare(0, 5, std::string("\xFE\xFE\x08\xE0\x00", 5))) {
        continue;
      }
      std::uint64_t hz = 0;
      for (int i = 9; i >= 5; --i) {
        const auto byte = static_cast<unsigned char>(w.bytes[static_cast<std::size_t>(i)]);
        hz = hz * 100 + (byte >> 4) * 10 + (byte & 0x0F);
      }
      sets.push_back({w.at, hz});
    }
    return sets;
  }

  // The first pause of a scan: the last write before the line fell silent
  // for more than half a second, and the first write after.
  std::pair<double, double> FirstPause() const {
    for (std::size_t i = 1; i < timed.writes.size(); ++i) {
      if (timed.writes[i].at - timed.writes[i - 1].at > 0.5) {
        return {timed.writes[i - 1].at, timed.writes[i].at};
      }
    }
    return {0, 0};
  }

  std::string RuleShown() const { return Cells(17, 60, 19); }

  TimedPeer timed;
};

// ---- The rule ----

TEST_F(ScanResumeTest, KeyRCyclesTheRuleOnRowSeventeenAndItLastsTheRun) {
  const std::string blank_row = io.screen.Row(17);
  const char* shown[] = {"   Resume: Hang 2 s", "   Resume: Hang 5 s", "Resume: Listen 10 s",
                         "                   "};
  const ResumeRule rules[] = {ResumeRule::kHang2, ResumeRule::kHang5, ResumeRule::kListen10,
                              ResumeRule::kOff};
  for (int presses = 1; presses <= 4; ++presses) {
    SCOPED_TRACE(presses);
    io.KeyAt(io.now + 0.1, "r");
    io.KeyAt(io.now + 0.2, kEsc);
    Run({});
    // Leaving left row 17 as the main screen has it.
    EXPECT_EQ(io.screen.Row(17), blank_row);
    EXPECT_EQ(s.Resume, rules[presses - 1]);
    // The next visit shows the rule on entry.
    io.KeyAt(io.now + 0.1, "x");
    io.stop_time = io.now + 100;
    EXPECT_THROW(ScanMode(s), VirtualIdle);
    EXPECT_EQ(RuleShown(), shown[presses - 1]);
    io.KeyAt(io.now + 0.1, kEsc);
    Run({});
  }
}

struct ResumeCase {
  const char* name;
  int presses;       // of R: 0 Off, 1 Hang 2 s, 2 Hang 5 s, 3 Listen 10 s
  double closes_at;  // when the first signal goes off the air; 0 never
  double space_at;   // a SPACE during the pause; 0 none
  bool from_close;   // the pause ends `after` seconds after the close (or
  double after;      // the SPACE), else after it began; < 0: only Esc ends it
  double esc_at;
  const char* stop;  // where the receiver was when scan mode was left
};

void PrintTo(const ResumeCase& c, std::ostream* os) { *os << c.name; }

class ResumeTest : public ScanResumeTest, public ::testing::WithParamInterface<ResumeCase> {};

// Stations at 144.100 and 144.300; the scan starts up from 144.000 and
// stops on the first.
TEST_P(ResumeTest, PauseOnASignalEndsByTheRule) {
  const ResumeCase& c = GetParam();
  rx.signals = {{144.100, 8}, {144.300, 8}};
  int looks_in_pause = 0;
  io.printer_status = [&](std::uint16_t, std::uint8_t data) {
    if (c.closes_at > 0 && io.now >= c.closes_at && rx.signals.size() == 2) {
      rx.signals.erase(rx.signals.begin());
    }
    if (rx.frequency_hz == 144100000 && io.now > 2.5) ++looks_in_pause;
    return rx.PrinterStatus(data);
  };
  std::vector<std::pair<double, std::string>> keys;
  for (int i = 0; i < c.presses; ++i) keys.push_back({0.1 + 0.01 * i, "R"});
  keys.push_back({0.2, kUp});
  if (c.space_at > 0) keys.push_back({c.space_at, " "});
  keys.push_back({c.esc_at, kEsc});
  Run(keys);

  const auto [paused, resumed] = FirstPause();
  ASSERT_GT(paused, 0.0);
  EXPECT_LT(paused, 2.5);  // stopped on 144.100 first
  if (c.after < 0) {
    EXPECT_GE(resumed, c.esc_at);  // nothing went on the line until Esc
  } else {
    const double from = c.space_at > 0 ? c.space_at : c.from_close ? c.closes_at : paused;
    const double due = from + c.after;
    EXPECT_GE(resumed, due);
    EXPECT_LT(resumed, due + 0.3);
  }
  EXPECT_EQ(s.LastScanStop, c.stop);
  // The cable was read all along the pause, and nothing was sent for it.
  if (c.presses > 0 && c.space_at == 0) {
    EXPECT_GE(looks_in_pause, static_cast<int>((resumed - 2.5) / 0.1) - 3);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, ResumeTest,
    ::testing::Values(
        ResumeCase{"OffWaitsForTheUser", 0, 5, 0, false, -1, 20, "0144.100000"},
        ResumeCase{"HangTwoAfterTheClose", 1, 10, 0, true, 2.0, 20, "0144.300000"},
        ResumeCase{"HangFiveAfterTheClose", 2, 10, 0, true, 5.0, 20, "0144.300000"},
        ResumeCase{"HangWaitsWhileTheSignalStays", 1, 0, 0, false, -1, 20, "0144.100000"},
        ResumeCase{"ListenCutsOffASignalThatStays", 3, 0, 0, false, 10.0, 20, "0144.300000"},
        ResumeCase{"ListenHangsTwoAfterAClose", 3, 5, 0, true, 2.0, 15, "0144.300000"},
        ResumeCase{"SpaceResumesAtOnce", 2, 0, 5, false, 0.0, 20, "0144.300000"}),
    [](const auto& p) { return std::string(p.param.name); });

// While the pause is watched the SQUELCH field follows the cable, and the
// other keys work as ever.
TEST_F(ScanResumeTest, WatchedPauseShowsTheSquelchAndTakesKeys) {
  rx.signals = {{144.100, 8}, {144.300, 8}};
  std::string squelch_at_11;
  std::string frequency_at_11;
  io.printer_status = [&](std::uint16_t, std::uint8_t data) {
    if (io.now >= 10 && rx.signals.size() == 2) rx.signals.erase(rx.signals.begin());
    if (io.now >= 11 && squelch_at_11.empty()) {
      squelch_at_11 = Cells(6, 45, 6);
      frequency_at_11 = Cells(6, 9, 11);
    }
    return rx.PrinterStatus(data);
  };
  Run({{0.1, "R"}, {0.2, kUp}, {5, "S"}, {20, kEsc}});
  EXPECT_EQ(frequency_at_11, "0144.100000");
  EXPECT_EQ(squelch_at_11, "Closed");
  EXPECT_EQ(s.ScanDelay, 2);
  EXPECT_EQ(s.LastScanStop, "0144.300000");
}

// A scan stopped by the user's key stays stopped whatever the rule.
TEST_F(ScanResumeTest, ScanStoppedByAKeyIsNotResumed) {
  rx.baud = 9600;  // steps take line time, so the key lands in the search
  Run({{0.1, "R"}, {0.2, kUp}, {1.0, " "}, {20, kEsc}});
  const auto [paused, resumed] = FirstPause();
  EXPECT_LT(paused, 1.5);
  EXPECT_GE(resumed, 20.0);
}

// ---- The range, while the rule is on ----

struct WrapCase {
  const char* name;
  bool rule_on;
  const std::string* key;
  std::vector<double> first_steps;  // MHz
};

TEST_F(ScanResumeTest, ScanThatResumesByItselfWrapsAtTheLimits) {
  for (const WrapCase& c : {
           WrapCase{"up", true, &kUp, {144.075, 144.100, 144.000, 144.025, 144.050}},
           WrapCase{"down", true, &kDown, {144.025, 144.000, 144.100, 144.075, 144.050}},
           WrapCase{"rule off: open-ended", false, &kUp, {144.075, 144.100, 144.125, 144.150}},
       }) {
    SCOPED_TRACE(c.name);
    timed.writes.clear();
    s.Resume = c.rule_on ? ResumeRule::kHang2 : ResumeRule::kOff;
    s.UpperLimit = "0144.100000";
    s.LastScanStop = "0144.050000";
    const double t = io.now;
    Run({{t + 0.1, *c.key}, {t + 3, kEsc}, {t + 4, kEsc}});
    const auto sets = Sets();
    // Entry's start, the steps, ..., and leaving's return to where it was.
    ASSERT_GT(sets.size(), c.first_steps.size() + 2);
    for (std::size_t i = 0; i < c.first_steps.size(); ++i) {
      EXPECT_EQ(sets[i + 1].hz, static_cast<std::uint64_t>(std::llround(c.first_steps[i] * 1e6)))
          << "step " << i;
    }
    if (!c.rule_on) continue;
    for (std::size_t i = 1; i + 1 < sets.size(); ++i) {
      EXPECT_GE(sets[i].hz, 144000000u);
      EXPECT_LE(sets[i].hz, 144100000u);
    }
  }
}

// ---- The dwell ----

struct DwellCase {
  const char* name;
  std::int32_t delay;
  bool scan;                 // else the main screen's seek
  double shortest, longest;  // between two steps, seconds
};

TEST_F(ScanResumeTest, ScanDelayIsADwellAfterEachStepOfAScanOnly) {
  for (const DwellCase& c : {
           DwellCase{"default", 1, true, 0.04, 0.06},
           DwellCase{"a quarter second", 262144, true, 0.262144 + 0.04, 0.262144 + 0.06},
           DwellCase{"at most a second", 5000000, true, 1.04, 1.06},
           DwellCase{"below zero", -64, true, 0.04, 0.06},
           DwellCase{"not on the main screen", 262144, false, 0.04, 0.06},
       }) {
    SCOPED_TRACE(c.name);
    timed.writes.clear();
    s.ScanDelay = c.delay;
    if (c.scan) {
      s.LastScanStop = "";
      const double t = io.now;
      Run({{t + 0.1, kUp}, {t + 5, kEsc}, {t + 6, kEsc}});
    } else {
      io.KeyAt(io.now + 5, "x");
      SeekUp(s);
    }
    std::vector<SetSent> sets = Sets();
    // The steps of the search: every set between the first two and the key.
    if (c.scan) sets.erase(sets.begin());
    ASSERT_GT(sets.size(), 4u);
    for (std::size_t i = 1; i + 1 < sets.size() && sets[i].at < sets.front().at + 4; ++i) {
      const double gap = sets[i].at - sets[i - 1].at;
      EXPECT_GE(gap, c.shortest) << "step " << i;
      EXPECT_LE(gap, c.longest) << "step " << i;
    }
  }
}

// The dwell gives a slow squelch time to open: a station whose squelch
// opens only 0.2 s after the receiver is tuned to it.
TEST_F(ScanResumeTest, DwellLetsASlowSquelchOpen) {
  for (const std::int32_t delay : {1, 262144}) {
    SCOPED_TRACE(delay);
    rx.signals = {{144.100, 8}};
    std::uint64_t tuned_hz = 0;
    double tuned_at = 0;
    io.printer_status = [&](std::uint16_t, std::uint8_t data) -> std::uint8_t {
      if (rx.frequency_hz != tuned_hz) {
        tuned_hz = rx.frequency_hz;
        tuned_at = io.now;
      }
      return io.now - tuned_at >= 0.2 ? rx.PrinterStatus(data) : 0x7F;
    };
    s.ScanDelay = delay;
    s.LastScanStop = "";
    const double t = io.now;
    Run({{t + 0.1, kUp}, {t + 10, kEsc}, {t + 11, kEsc}});
    if (delay == 1) {
      EXPECT_GT(NumericValue(s.LastScanStop), 144.2) << s.LastScanStop;
    } else {
      EXPECT_EQ(s.LastScanStop, "0144.100000");
    }
  }
}

// ScanDelay 1 leaves a scan's seek exactly as the main screen's: the same
// writes at the same moments, and no more readings of the cable.
TEST_F(ScanResumeTest, DefaultDelayChangesNothing) {
  rx.signals = {{145.100, 8}};
  std::vector<std::vector<std::pair<double, std::string>>> runs;
  std::vector<std::size_t> port_writes;
  for (const bool scan : {false, true}) {
    rx.frequency_hz = 145000000;
    FreqRead(s);
    timed.writes.clear();
    io.port_writes.clear();
    const double t = io.now;
    scan ? SeekUp(s, ScanPacing{.dwell = true}) : SeekUp(s);
    runs.emplace_back();
    // To the microsecond: the two runs start at different readings of the clock.
    for (const auto& w : timed.writes) {
      runs.back().push_back({std::round((w.at - t) * 1e6), w.bytes});
    }
    port_writes.push_back(io.port_writes.size());
  }
  ASSERT_GT(runs[0].size(), 10u);
  EXPECT_EQ(runs[0], runs[1]);
  EXPECT_EQ(port_writes[0], port_writes[1]);
}

// ---- Key B in scan mode, and nothing of it unused ----

TEST_F(ScanResumeTest, KeyBLocksTheFrequencyOrInAChannelScanTheChannel) {
  for (int n : {3, 7}) {
    s.ChannelTable[static_cast<std::size_t>(n)].Freq = "0145.100000";
    rx.memory[static_cast<std::size_t>(n)] = {false, 145100000, 0x05, 0x01};
  }
  rx.signals = {{145.100, 8}};
  s.Channel = "07";
  // Paused at entry on 144.000: B locks that.  Then a channel scan stops on
  // 03, B locks channel 03, and the scans after that pass it.
  Run({{0.1, "B"}, {0.2, kPgUp}, {2, "b"}, {3, " "}, {5, " "}, {7, kEsc}});
  EXPECT_EQ(ReadFile(kLockOutFileName), "0144.000000\r\nCH03\r\n");
  std::vector<int> selected;
  for (const std::string& b : SentBodies()) {
    if (b.size() == 4 && b[2] == '\x08') selected.push_back(static_cast<unsigned char>(b[3]));
  }
  EXPECT_EQ(selected, (std::vector<int>{0x03, 0x07, 0x07}));
}

TEST_F(ScanResumeTest, UnusedTheyLeaveRowSeventeenAndTheDirectoryAlone) {
  const std::string blank_row = io.screen.Row(17);
  rx.signals = {{144.100, 8}};
  std::vector<std::string> row17;
  io.printer_status = [&](std::uint16_t, std::uint8_t data) {
    row17.push_back(io.screen.Row(17));
    return rx.PrinterStatus(data);
  };
  Run({{0.1, kUp}, {3, " "}, {6, kEsc}, {7, kEsc}});
  ASSERT_FALSE(row17.empty());
  for (const std::string& row : row17) EXPECT_EQ(row, blank_row);
  EXPECT_EQ(io.screen.Row(17), blank_row);
  EXPECT_FALSE(std::filesystem::exists(kLockOutFileName));
  EXPECT_EQ(Cells(6, 54, 10), "          ");
}

}  // namespace
}  // namespace rcv::test
