// The log of seek stops: its lines, which seeks write one, and a log that
// cannot be written.
#include "radio/seek_log.h"

#include <gtest/gtest.h>

#include <string>

#include "desk_fixture.h"
#include "radio/identification.h"
#include "radio/memory_channels.h"
#include "radio/seek.h"
#include "radio/tuning.h"

namespace rcv::test {
namespace {

std::string Padded(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

TEST(SeekLogLineTest, NamesTheFirstChannelHoldingTheFrequency) {
  VirtualPlatform io;
  ProgramState s(io);
  s.ChannelTable[5] = {"0145.500000", "2", Padded("Calling, two metres")};
  s.ChannelTable[12] = {"0145.500000", "2", Padded("Second copy")};
  s.ChannelTable[20] = {"0118.100000", "1", Padded("")};
  s.ChannelTable[21] = {"0118.200000", "1", "Łódź Tower Москва" + std::string(63, ' ')};
  // Control characters, legal inside a line of the settings file.
  s.ChannelTable[22] = {"0118.300000", "1", Padded("Line one\nLine two\r\x1B[2J\x7F\tend")};
  const struct {
    const char* frequency;
    const char* mode;
    const char* line;
  } cases[] = {
      {"0145.500000", "2", "T 0145.500000 FM 05 Calling, two metres\n"},
      {"0118.100000", "1", "T 0118.100000 AM 20\n"},  // no description
      {"0145.510000", "4", "T 0145.510000 SSB\n"},    // no channel
      {"0145.510000", "3", "T 0145.510000 FMn\n"},
      {"0145.510000", "", "T 0145.510000 ---\n"},  // mode not known
      {"0118.200000", "1", "T 0118.200000 AM 21 Łódź Tower Москва\n"},
      // One line per stop, and no control reaches whoever reads the log.
      {"0118.300000", "1", "T 0118.300000 AM 22 Line one?Line two??[2J??end\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(SeekLogLine(s, "T", c.frequency, c.mode), c.line);
}

// The channel a frequency belongs to: the first of 1 to 99 that holds it;
// channel 0 is no channel.
TEST(ChannelHoldingTest, FirstChannelOfOneToNinetyNine) {
  VirtualPlatform io;
  ProgramState s(io);
  s.ChannelTable[0].Freq = "0100.000000";
  s.ChannelTable[1].Freq = "0144.000000";
  s.ChannelTable[7].Freq = "0145.500000";
  s.ChannelTable[12].Freq = "0145.500000";
  s.ChannelTable[99].Freq = "1999.000000";
  const std::pair<const char*, int> cases[] = {
      {"0144.000000", 1}, {"0145.500000", 7}, {"1999.000000", 99},
      {"0100.000000", 0}, {"0145.510000", 0},
  };
  for (const auto& [frequency, channel] : cases) {
    EXPECT_EQ(ChannelHolding(s, frequency), channel) << '"' << frequency << '"';
  }
}

TEST(VirtualWallClockTest, CountsFromItsStartDate) {
  VirtualPlatform io;
  EXPECT_EQ(io.LocalDateTime(), "2026-12-12T00:00:00");
  io.now = 3725.9;
  EXPECT_EQ(io.LocalDateTime(), "2026-12-12T01:02:05");
  io.now = 20 * 86400.0 + 59;  // across the year's end
  EXPECT_EQ(io.LocalDateTime(), "2027-01-01T00:00:59");
}

class SeekLogTest : public ConnectedDeskTest {
 protected:
  SeekLogTest() {
    s.Mode = "2";
    s.Frequency = "0145.000000";
    rx.frequency_hz = 145000000;
    s.Increment = "0025.0";
    rx.signals.push_back({145.100, 8.0});
  }
  std::string& Log() { return io.files[kSeekLogName]; }
};

TEST_F(SeekLogTest, SeekThatFindsASignalAppendsOneLineAtTheCentre) {
  s.ChannelTable[9] = {"0145.100000", "2", Padded("Repeater")};
  Log() = "earlier line\n";
  SeekUp(s);
  ASSERT_EQ(s.Frequency, "0145.100000");
  // Nothing is waited for after the line: it carries the time of the stop.
  EXPECT_EQ(Log(), "earlier line\n" + io.LocalDateTime() + " 0145.100000 FM 09 Repeater\n");
  EXPECT_EQ(io.LocalDateTime().substr(0, 17), "2026-12-12T00:00:");
}

TEST_F(SeekLogTest, SeekEndedByAKeyWritesNothing) {
  Log() = "";
  io.Key("x");
  SeekUp(s);
  EXPECT_EQ(Log(), "");
}

TEST_F(SeekLogTest, NoFileNoLogAndNothingCreated) {
  io.files.clear();
  SeekUp(s);
  EXPECT_EQ(io.append_calls, 1);
  EXPECT_TRUE(io.files.empty());
  EXPECT_FALSE(s.SeekLogOff);
}

TEST_F(SeekLogTest, ChannelSeekThatStopsOnASignalIsLoggedToo) {
  s.ChannelTable[7] = {"0145.100000", "2", Padded("Seven")};
  rx.memory[7] = {false, 145100000, 0x05, 0x01};
  s.Channel = "01";
  Log() = "";
  ChannelSeekUp(s);
  EXPECT_EQ(Log(), io.LocalDateTime() + " 0145.100000 FM 07 Seven\n");
}

TEST_F(SeekLogTest, FailingLogIsReportedOnceAndNeverTriedAgain) {
  Log() = "";
  io.append_error = "Permission denied";
  io.MoveCursor(3, 3);
  SeekUp(s);
  const std::string row = io.screen.Row(17);
  EXPECT_NE(row.find("RCVDESK.LOG cannot be written (Permission denied)"), std::string::npos)
      << row;
  EXPECT_EQ(io.screen.Cells(17, 1, 9), io.screen.Cells(16, 1, 9));  // the frame is kept
  EXPECT_EQ(io.CursorRow(), 3);
  EXPECT_EQ(io.CursorColumn(), 3);
  EXPECT_EQ(io.KeysWaiting(), 0u);

  // A second stop neither writes nor waits on the log again, and the seek
  // itself is the same as with no log.
  io.append_error.clear();
  io.screen.MoveCursor(17, 10);
  io.screen.Write(std::string(69, ' '));
  s.Frequency = "0145.000000";
  SeekUp(s);
  EXPECT_EQ(s.Frequency, "0145.100000");
  EXPECT_EQ(io.append_calls, 1);
  EXPECT_EQ(Log(), "");
  EXPECT_EQ(io.screen.Row(17).find("RCVDESK.LOG"), std::string::npos);
}

}  // namespace
}  // namespace rcv::test
