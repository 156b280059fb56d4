// Seeking against the receiver simulator: the frequencies stepped through,
// where the centring lands, and that the user's tuning step survives.
#include "radio/seek.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/squelch.h"
#include "desk_fixture.h"
#include "screen/layout.h"
#include "screen/refresh.h"

namespace rcv::test {
namespace {

class SeekTest : public ConnectedDeskTest {
 protected:
  std::string IncrementShown() const { return io.screen.Row(6).substr(32, 6); }

  // Puts the program and the receiver on the same frequency and step.
  void Start(const std::string& text, std::uint64_t hz, const std::string& increment) {
    s.Frequency = text;
    rx.frequency_hz = hz;
    RefreshFrequency(s);
    s.Increment = increment;
    RefreshIncrement(s);
  }

  // Runs `each` on every squelch reading, i.e. after every frequency report.
  template <typename F>
  void OnEverySquelchReading(F each) {
    io.printer_status = [this, each](std::uint16_t, std::uint8_t data) {
      each();
      return rx.PrinterStatus(data);
    };
  }
};

// Frequencies in kHz above 145 MHz, as Hz.
std::vector<std::uint64_t> Above145(const std::vector<double>& khz) {
  std::vector<std::uint64_t> hz;
  for (double k : khz) hz.push_back(static_cast<std::uint64_t>(145000000 + std::llround(k * 1000)));
  return hz;
}

// ---- The centring arithmetic ----

struct TargetCase {
  std::int64_t lo, hi, target;  // 100 Hz units
};

TEST(CentreTargetTest, MiddleGoesToTheFiveKilohertzRaster) {
  for (const TargetCase& c : {
           TargetCase{1450000, 1450080, 1450050},  // middle 40 units in: up to 5 kHz
           TargetCase{1450960, 1451040, 1451000},  // already on a 10 kHz mark
           TargetCase{1450000, 1450081, 1450050},  // half a unit dropped
           TargetCase{1450126, 1450126, 1450150},  // 26 -> 5 kHz
           TargetCase{1450125, 1450125, 1450100},  // exactly 2.5 kHz: down
           TargetCase{1450175, 1450175, 1450150},  // exactly 7.5 kHz: down
           TargetCase{1450176, 1450176, 1450200},  // 76 -> next 10 kHz mark
           TargetCase{1450199, 1450201, 1450200},  // across a 10 kHz mark
       }) {
    EXPECT_EQ(CentreTarget(c.lo, c.hi), c.target) << c.lo << " .. " << c.hi;
  }
}

// ---- Seeking onto a signal ----

struct FindCase {
  const char* name;
  bool up;
  const char* start;
  std::uint64_t start_hz;
  std::vector<double> search_khz;  // the steps of the search, above 145 MHz
};

void PrintTo(const FindCase& c, std::ostream* os) { *os << c.name; }

class SeekFindTest : public SeekTest, public ::testing::WithParamInterface<FindCase> {};

TEST_P(SeekFindTest, StopsOnTheSignalAndCentresInOneKilohertzSteps) {
  const FindCase& c = GetParam();
  rx.signals.push_back({145.100, 8.0});  // open from 145.096 to 145.104
  Start(c.start, c.start_hz, "0025.0");
  std::vector<std::string> increment_seen;
  OnEverySquelchReading([&] { increment_seen.push_back(IncrementShown()); });
  c.up ? SeekUp(s) : SeekDown(s);

  std::vector<double> expected = c.search_khz;
  for (double k : {99, 98, 97, 96, 95, 100, 101, 102, 103, 104, 105, 100}) expected.push_back(k);
  EXPECT_EQ(FrequenciesSent(), Above145(expected));
  EXPECT_EQ(s.Frequency, "0145.100000");
  EXPECT_EQ(rx.frequency_hz, 145100000u);
  EXPECT_EQ(s.Increment, "0025.0");
  ASSERT_FALSE(increment_seen.empty());
  for (const std::string& shown : increment_seen) EXPECT_EQ(shown, "0025.0");
  EXPECT_EQ(IncrementShown(), "0025.0");
}

INSTANTIATE_TEST_SUITE_P(
    Seeks, SeekFindTest,
    ::testing::Values(FindCase{"Up", true, "0145.000000", 145000000, {25, 50, 75, 100}},
                      FindCase{"Down", false, "0145.200000", 145200000, {175, 150, 125, 100}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(SeekTest, SeekLeavesTheCurrentSignalBeforeSearching) {
  rx.signals.push_back({145.010, 4.0});
  rx.signals.push_back({145.030, 4.0});  // open from 145.028 to 145.032
  Start("0145.010000", 145010000, "0005.0");
  SeekUp(s);
  EXPECT_EQ(FrequenciesSent(), Above145({15, 20, 25, 30, 29, 28, 27, 30, 31, 32, 33, 30}));
  EXPECT_EQ(s.Frequency, "0145.030000");
}

TEST_F(SeekTest, EdgesAtZeroAndEightKilohertzCentreOnFive) {
  rx.signals.push_back({145.004, 8.0});  // open from 145.000 to 145.008
  Start("0145.000000", 145000000, "0012.5");
  s.SquelchOpen = true;
  SignalCentre(s);
  EXPECT_EQ(FrequenciesSent(), Above145({-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 5}));
  EXPECT_EQ(s.Frequency, "0145.005000");
  EXPECT_EQ(s.Increment, "0012.5");
}

// ---- Keys ----

struct KeyInSearchCase {
  const char* start;
  std::uint64_t start_hz;
  const char* stop;
  const char* centred;
};

TEST_F(SeekTest, KeyDuringTheSearchStillCentresOnTheRaster) {
  for (const KeyInSearchCase& c :
       {KeyInSearchCase{"0145.012500", 145012500, "0145.012600", "0145.015000"},
        KeyInSearchCase{"0145.012400", 145012400, "0145.012500", "0145.010000"},
        KeyInSearchCase{"0145.017500", 145017500, "0145.017600", "0145.020000"}}) {
    SCOPED_TRACE(c.stop);
    io.serial_written.clear();
    Start(c.start, c.start_hz, "0000.1");
    io.Key("x");
    SeekUp(s);
    const std::uint64_t stop_hz = c.start_hz + 100;
    const std::uint64_t target_hz = std::stoull(std::string(c.centred).erase(4, 1));
    // One search step, the start of the centring sent again, the target.
    EXPECT_EQ(FrequenciesSent(), (std::vector<std::uint64_t>{stop_hz, stop_hz, target_hz}));
    EXPECT_EQ(s.Frequency, c.centred);
    EXPECT_EQ(s.Increment, "0000.1");
    EXPECT_EQ(io.KeysWaiting(), 0u);
  }
}

TEST_F(SeekTest, KeyWhileLeavingASignalEndsWithoutCentring) {
  rx.signals.push_back({145.010, 20.0});
  Start("0145.010000", 145010000, "0001.0");
  io.Key("x");
  SeekUp(s);
  EXPECT_EQ(FrequenciesSent(), Above145({11}));
  EXPECT_EQ(s.Frequency, "0145.011000");
  EXPECT_EQ(io.KeysWaiting(), 0u);
}

TEST_F(SeekTest, KeyDuringTheDownwardEdgeLeavesTheReceiverThereWithTheStepRestored) {
  rx.signals.push_back({145.100, 100.0});
  Start("0145.100000", 145100000, "0025.0");
  s.SquelchOpen = true;
  bool pressed = false;
  OnEverySquelchReading([&] {
    if (!pressed && rx.frequency_hz == 145097000) {
      io.Key("x");
      pressed = true;
    }
  });
  SignalCentre(s);
  EXPECT_EQ(FrequenciesSent(), Above145({99, 98, 97}));
  EXPECT_EQ(s.Frequency, "0145.097000");
  EXPECT_EQ(rx.frequency_hz, 145097000u);
  EXPECT_EQ(s.Increment, "0025.0");
  EXPECT_EQ(IncrementShown(), "0025.0");
}

TEST_F(SeekTest, QuitDuringTheCentringKeepsTheUsersStep) {
  rx.signals.push_back({145.100, 100.0});
  Start("0145.100000", 145100000, "0025.0");
  s.SquelchOpen = true;
  OnEverySquelchReading([&] { io.RequestQuit(); });
  EXPECT_THROW(SignalCentre(s), QuitRequest);
  EXPECT_EQ(s.Increment, "0025.0");
}

// ---- Band edges ----

struct BandEdgeCase {
  bool up;
  const char* start;
  std::uint64_t start_hz;
  // As sent (thousands digit 0): the resent start, then the target if in the band.
  std::vector<std::uint64_t> centring;
};

TEST_F(SeekTest, SearchAtABandEdgeEndsByItselfAndLeavesTheKey) {
  for (const BandEdgeCase& c :
       {BandEdgeCase{true, "1998.999000", 1998999000, {998999000}},  // 1999.0 is dropped
        BandEdgeCase{false, "0025.000000", 25000000, {25000000, 25000000}}}) {
    SCOPED_TRACE(c.start);
    io.serial_written.clear();
    rx.ghz_band = c.start_hz >= 1000000000;  // the thousands digit goes out as 0
    Start(c.start, c.start_hz, "0001.0");
    const double start = io.now;
    const double key_at = io.now + 3.0;
    const std::size_t keys = io.KeysWaiting();
    io.KeyAt(key_at, "x");
    c.up ? SeekUp(s) : SeekDown(s);
    // A few idle steps, not a spin, and not a wait for the key, which is
    // left for whoever reads next.
    EXPECT_GT(io.now, start);
    EXPECT_LT(io.now, key_at);
    EXPECT_EQ(io.KeysWaiting(), keys + 1);
    EXPECT_EQ(FrequenciesSent(), c.centring);
    EXPECT_EQ(s.Frequency, c.start);
    EXPECT_EQ(s.Increment, "0001.0");
  }
}

// Steps that go out but leave the frequency where it was end the seek too:
// a frequency the receiver refuses, a receiver that has stopped answering.
TEST_F(SeekTest, StepsThatDoNotMoveEndTheSeekOnTheRaster) {
  struct Case {
    const char* why;
    bool up;
    const char* start;
    std::uint64_t start_hz;
    const char* increment;
    bool silent;
    const char* end;
  };
  for (const Case& c : {
           // 1000.0 MHz goes out as 0000.0 and is refused; the centring's
           // target, 1000.000, too.
           Case{"refused", true, "0999.999500", 999999500, "0001.0", false, "0999.999500"},
           Case{"no answer", true, "0145.012600", 145012600, "0012.5", true, "0145.012600"},
           Case{"band edge", false, "0025.012000", 25012000, "0005.0", false, "0025.000000"},
       }) {
    SCOPED_TRACE(c.why);
    Start(c.start, c.start_hz, c.increment);
    rx.faults.no_answers = c.silent;
    const std::size_t keys = io.KeysWaiting();
    io.KeyAt(io.now + 1000, "x");
    io.stop_time = io.now + 100;  // a seek that went on would be stopped here
    const std::size_t sent_before = SentBodies().size();
    c.up ? SeekUp(s) : SeekDown(s);
    EXPECT_EQ(s.Frequency, c.end);
    EXPECT_EQ(s.Increment, c.increment);
    EXPECT_EQ(io.KeysWaiting(), keys + 1);
    EXPECT_LT(SentBodies().size() - sent_before, 30u);
    rx.faults.no_answers = false;
    io.stop_time = Platform::kNoDeadline;
  }
}

// A signal that reaches past the last frequency the steps can reach has its
// edge there: the centring ends rather than stepping in place.
TEST_F(SeekTest, CentringAtABandEdgeTakesTheEdgeAsTheSignalsEnd) {
  rx.signals.push_back({25.000, 40.0});  // open up to 25.020 MHz
  Start("0025.002000", 25002000, "0025.0");
  s.SquelchOpen = true;
  io.stop_time = io.now + 100;
  SignalCentre(s);
  // Edges 25.000 and 25.020: the middle, 25.010, is on the raster.
  EXPECT_EQ(s.Frequency, "0025.010000");
  EXPECT_EQ(s.Increment, "0025.0");
}

}  // namespace
}  // namespace rcv::test
