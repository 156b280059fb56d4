// Lock-outs at work against the receiver simulator: seeks that pass locked
// signals, channel seeks that skip locked channels, key B on the main
// screen with its mark, its notice and the file, and tuning that still
// reaches a locked frequency.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/lockouts.h"
#include "desk/main_loop.h"
#include "desk_fixture.h"
#include "library/frequency_text.h"
#include "library/text_utils.h"
#include "radio/memory_channels.h"
#include "radio/seek.h"
#include "radio/seek_log.h"
#include "radio/tuning.h"
#include "scan/lockout_keys.h"
#include "screen/refresh.h"

namespace rcv::test {
namespace {

// kHz above 145 MHz, as Hz.
std::uint64_t At145(double khz) {
  return 145000000 + static_cast<std::uint64_t>(std::llround(khz * 1000));
}

// from, from + step, ... up to `to` (kHz above 145 MHz, either way).
std::vector<std::uint64_t> Walk(double from, double to, double step) {
  std::vector<std::uint64_t> hz;
  const double dir = to >= from ? 1 : -1;
  for (double k = from; dir * (to - k) >= -1e-9; k += dir * step) hz.push_back(At145(k));
  return hz;
}

std::vector<std::uint64_t> operator+(std::vector<std::uint64_t> a,
                                     const std::vector<std::uint64_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class LockOutTest : public ConnectedDeskTest {
 protected:
  LockOutTest() {
    s.Mode = "2";
    io.files[kSeekLogName] = "";  // the user keeps a log
  }

  void Lock(const std::string& file) { s.LockOuts = ParseLockOuts(file); }

  void Start(double khz, const std::string& increment) {
    rx.frequency_hz = At145(khz);
    FreqRead(s);
    s.Increment = increment;
    RefreshIncrement(s);
  }

  std::string Row17() const { return io.screen.Row(17); }
  std::string FrequencyMark() const { return Cells(6, 54, 10); }
  std::string ChannelMark() const { return Cells(10, 18, 10); }
};

// ---- Seeks past locked signals ----

struct PassCase {
  const char* name;
  const char* locks;
  bool up;
  double start;  // kHz above 145 MHz
  const char* increment;
  std::vector<r7000::Signal> signals;
  std::vector<std::uint64_t> sent;  // every frequency sent
  const char* stop;
};

void PrintTo(const PassCase& c, std::ostream* os) { *os << c.name; }

class PassTest : public LockOutTest, public ::testing::WithParamInterface<PassCase> {};

TEST_P(PassTest, NeverStopsOnALockedSignalAndLogsOnlyTheStop) {
  const PassCase& c = GetParam();
  Lock(c.locks);
  rx.signals = c.signals;
  Start(c.start, c.increment);
  io.serial_written.clear();
  EXPECT_TRUE(c.up ? SeekUp(s) : SeekDown(s));
  EXPECT_EQ(FrequenciesSent(), c.sent);
  EXPECT_EQ(s.Frequency, c.stop);
  EXPECT_EQ(s.Increment, c.increment);
  EXPECT_EQ(io.files[kSeekLogName], io.LocalDateTime() + " " + c.stop + " FM\n");
}

// Signals: a narrow one at 145.100 (145.096 to 145.104), a wide one at
// 145.100 (145.080 to 145.120), and the next station.
const r7000::Signal kNarrow{145.100, 8.0};
const r7000::Signal kWide{145.100, 40.0};

INSTANTIATE_TEST_SUITE_P(
    Seeks, PassTest,
    ::testing::Values(
        // Heard right on the lock: no centring steps, stepped past by 25 kHz.
        PassCase{"HeardOnTheLock",
                 "0145.100000\r\n",
                 true,
                 0,
                 "0025.0",
                 {kNarrow, {145.200, 8}},
                 Walk(25, 200, 25) + Walk(199, 195, 1) + Walk(200, 205, 1) +
                     std::vector<std::uint64_t>{At145(200)},
                 "0145.200000"},
        // A lock 4 kHz off still covers it.
        PassCase{"HeardWithinReach",
                 "0145.104000 beside it\n",
                 true,
                 0,
                 "0025.0",
                 {kNarrow, {145.200, 8}},
                 Walk(25, 200, 25) + Walk(199, 195, 1) + Walk(200, 205, 1) +
                     std::vector<std::uint64_t>{At145(200)},
                 "0145.200000"},
        // Heard 20 kHz below its centre: the centring measures it, finds the
        // centre locked and goes on from 145.130, past its upper edge on the
        // 10 kHz raster from the centre.
        PassCase{"WideUp",
                 "0145.100000\r\n",
                 true,
                 0,
                 "0010.0",
                 {kWide, {145.200, 8}},
                 Walk(10, 80, 10) + Walk(79, 79, 1) + Walk(80, 121, 1) + Walk(130, 200, 10) +
                     Walk(199, 195, 1) + Walk(200, 205, 1) + std::vector<std::uint64_t>{At145(200)},
                 "0145.200000"},
        // Downward the far edge is the lower one: on from 145.070.
        PassCase{"WideDown",
                 "0145.100000\r\n",
                 false,
                 200,
                 "0010.0",
                 {kWide, {145.000, 8}},
                 Walk(190, 120, 10) + Walk(119, 79, 1) + Walk(120, 121, 1) + Walk(70, 0, 10) +
                     Walk(-1, -5, 1) + Walk(0, 5, 1) + std::vector<std::uint64_t>{At145(0)},
                 "0145.000000"},
        // A lock elsewhere changes nothing: the plain seek, step for step.
        PassCase{"LockElsewhere",
                 "0145.300000\r\nCH07\r\n",
                 true,
                 0,
                 "0025.0",
                 {kNarrow},
                 Walk(25, 100, 25) + Walk(99, 95, 1) + Walk(100, 105, 1) +
                     std::vector<std::uint64_t>{At145(100)},
                 "0145.100000"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(LockOutTest, SeekWithOnlyLockedSignalsGoesOnUntilAKey) {
  Lock("0145.100000\n");
  rx.signals = {kNarrow};
  rx.baud = 9600;  // steps take line time, so the key comes during the search
  Start(0, "0025.0");
  io.KeyAt(io.now + 5.0, "x");
  EXPECT_FALSE(SeekUp(s));
  EXPECT_GT(NumericValue(s.Frequency), 145.2);
  EXPECT_EQ(io.files[kSeekLogName], "");
  EXPECT_EQ(io.KeysWaiting(), 0u);
}

// ---- Channel seeks ----

struct ChannelPassCase {
  const char* name;
  const char* locks;
  const char* from;
  std::vector<int> selected;  // channel data of each select, until it stops
  bool stops;
};

TEST_F(LockOutTest, ChannelSeekSkipsLockedChannels) {
  for (const ChannelPassCase& c : {
           ChannelPassCase{"next one locked", "CH07\r\n", "03", {0x09}, true},
           ChannelPassCase{"both locked: only 03 again", "CH07\nCH09\n", "03", {0x03}, true},
           ChannelPassCase{"everything locked", "CH03\nCH07\nCH09\n", "03", {0x03, 0x03}, false},
           ChannelPassCase{"no locks", "", "03", {0x07}, true},
       }) {
    SCOPED_TRACE(c.name);
    for (int n : {3, 7, 9}) {
      s.ChannelTable[static_cast<std::size_t>(n)].Freq = "0145.100000";
      rx.memory[static_cast<std::size_t>(n)] = {false, 145100000, 0x05, 0x01};
    }
    rx.signals = {kNarrow};  // every channel hears it
    Lock(c.locks);
    s.Channel = c.from;
    io.serial_written.clear();
    io.files[kSeekLogName] = "";
    rx.baud = 1200;
    // Nothing to stop on: the seek reselects channel 03 until the key.
    if (!c.stops) io.KeyAt(io.now + 1.5, "x");
    EXPECT_EQ(ChannelSeekUp(s), c.stops);
    std::vector<int> selected;
    for (const std::string& b : SentBodies()) {
      if (b.size() == 4 && b[2] == '\x08') selected.push_back(static_cast<unsigned char>(b[3]));
    }
    if (c.stops) {
      EXPECT_EQ(selected, c.selected);
      EXPECT_NE(io.files[kSeekLogName], "");
    } else {
      ASSERT_GE(selected.size(), 2u);
      for (int n : selected) EXPECT_EQ(n, 0x03);
      EXPECT_EQ(io.files[kSeekLogName], "");
    }
  }
}

// ---- Key B on the main screen ----

TEST_F(LockOutTest, KeyBTogglesTheLockWithItsMarkNoticeAndFile) {
  Start(500, "0025.0");
  ASSERT_EQ(s.Frequency, "0145.500000");
  const std::string blank_row = Row17();
  EXPECT_FALSE(std::filesystem::exists(kLockOutFileName));

  DispatchKey(s, "B");
  EXPECT_EQ(ReadFile(kLockOutFileName), "0145.500000\r\n");
  EXPECT_EQ(Cells(17, 10, 22), "0145.500000 locked out");
  EXPECT_EQ(FrequencyMark(), "LOCKED OUT");

  // Tuned off and back by the arrows: the mark follows the frequency.
  DispatchKey(s, std::string{'\0', 72});
  EXPECT_EQ(s.Frequency, "0145.525000");
  EXPECT_EQ(Row17(), blank_row);  // the next key took the notice away
  EXPECT_EQ(FrequencyMark(), "          ");
  DispatchKey(s, std::string{'\0', 80});
  EXPECT_EQ(FrequencyMark(), "LOCKED OUT");

  DispatchKey(s, "B");
  EXPECT_EQ(ReadFile(kLockOutFileName), "");
  EXPECT_EQ(Cells(17, 10, 16), "Lock-out removed");
  EXPECT_EQ(FrequencyMark(), "          ");
}

TEST_F(LockOutTest, KeyBOnAFrequencyInReachRemovesTheLocksCoveringIt) {
  WriteFile(kLockOutFileName, "# mine\n0145.497500 birdie\nCH07\n0145.600000\n");
  ReadLockOuts(s);
  Start(500, "0025.0");
  EXPECT_EQ(FrequencyMark(), "LOCKED OUT");
  DispatchKey(s, "B");
  EXPECT_EQ(ReadFile(kLockOutFileName), "# mine\nCH07\n0145.600000\n");
  EXPECT_EQ(FrequencyMark(), "          ");
}

TEST_F(LockOutTest, KeyBWithoutAFrequencyDoesNothing) {
  s.Frequency = kNoFrequency;
  DispatchKey(s, "B");
  EXPECT_FALSE(std::filesystem::exists(kLockOutFileName));
  EXPECT_FALSE(s.KeyNoticeShown);
}

TEST_F(LockOutTest, ChannelMarkFollowsTheChannelShown) {
  Lock("CH07\n");
  s.ChannelTable[7].Freq = "0145.700000";
  rx.memory[7] = {false, 145700000, 0x05, 0x01};
  ChannelSet(s, "07");
  EXPECT_EQ(ChannelMark(), "LOCKED OUT");
  ChannelSet(s, "08");
  EXPECT_EQ(ChannelMark(), "          ");
}

// Locks stop only seeks: the user's own tuning reaches a locked frequency.
TEST_F(LockOutTest, ArrowsTypedFrequenciesAndChannelsStillTuneThere) {
  Lock("0145.525000\nCH07\n");
  s.ChannelTable[7].Freq = "0145.700000";
  rx.memory[7] = {false, 145700000, 0x05, 0x01};
  Start(500, "0025.0");
  DispatchKey(s, std::string{'\0', 72});
  EXPECT_EQ(s.Frequency, "0145.525000");
  io.Type("145.6\r");
  DispatchKey(s, "F");
  EXPECT_EQ(s.Frequency, "0145.600000");
  io.Type("145.525\r");
  DispatchKey(s, "F");
  EXPECT_EQ(s.Frequency, "0145.525000");
  io.Type("07\r");
  DispatchKey(s, "R");
  EXPECT_EQ(s.Channel, "07");
  EXPECT_EQ(s.Frequency, "0145.700000");
}

// ---- The file cannot be read or written ----

TEST_F(LockOutTest, UnreadableFileIsReportedAndNeverWrittenOver) {
  std::filesystem::create_directory(kLockOutFileName);
  ReadLockOuts(s);
  ShowLockOutFileProblem(s);
  EXPECT_EQ(Cells(17, 10, 42), "RCVDESK.SKP cannot be read: Is a directory");
  Start(500, "0025.0");
  DispatchKey(s, "B");
  // The lock holds for the run all the same.
  EXPECT_EQ(FrequencyMark(), "LOCKED OUT");
  EXPECT_EQ(Cells(17, 10, 37), "RCVDESK.SKP not saved: Is a directory");
  EXPECT_TRUE(std::filesystem::is_directory(kLockOutFileName));
}

TEST_F(LockOutTest, ReadOnlyFileIsReportedAndKept) {
  WriteFile(kLockOutFileName, "# mine\n");
  ::chmod(kLockOutFileName, 0444);
  ReadLockOuts(s);
  Start(500, "0025.0");
  DispatchKey(s, "B");
  EXPECT_EQ(Cells(17, 10, 40), "RCVDESK.SKP not saved: Permission denied");
  EXPECT_EQ(FrequencyMark(), "LOCKED OUT");
  EXPECT_EQ(ReadFile(kLockOutFileName), "# mine\n");
  // Mended, the next change saves the whole list.
  ::chmod(kLockOutFileName, 0644);
  DispatchKey(s, std::string{'\0', 72});
  DispatchKey(s, "B");
  EXPECT_EQ(ReadFile(kLockOutFileName), "# mine\n0145.500000\n0145.525000\n");
}

}  // namespace
}  // namespace rcv::test
