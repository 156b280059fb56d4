// Memory channel commands against the receiver simulator: the frames sent,
// the program's channel table and what the screen shows.
#include "radio/memory_channels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/squelch.h"
#include "desk_fixture.h"
#include "library/text_utils.h"
#include "radio/identification.h"
#include "radio/tuning.h"
#include "screen/layout.h"

namespace rcv::test {
namespace {

// Fixture for memory-channel commands on a connected desk; the helpers read fixed screen cells, so
// any move of those rows or columns must be mirrored here.
class ChannelTest : public ConnectedDeskTest {
 protected:
  // Frequency field: row 6 from column 9, 11 cells wide, which fits strings such as "0145.500000"
  // or "----.------".
  std::string FrequencyShown() const { return Cells(6, 9, 11); }
  std::string ModeShown() const { return Cells(6, 25, 3); }
  std::string ChannelShown() const { return Cells(10, 9, 2); }
  // Only 66 cells of a description are shown, although Fill pads every description to 80.
  std::string DescriptionShown() const { return Cells(14, 9, 66); }

  // Fills entry n in the program's table and in the receiver's memory.
  void Fill(int n, const std::string& freq, std::uint64_t hz, const std::string& description) {
    // Writes both sides, so that the desk's table and the simulated receiver agree on what entry n
    // holds.
    ChannelRecord& r = s.ChannelTable[static_cast<std::size_t>(n)];
    r.Freq = freq;
    r.Mode = "2";
    r.Description = PadRight(description, 80);
    // The leading false marks the receiver's memory entry as not blank, the same flag the clear
    // tests read back.
    rx.memory[static_cast<std::size_t>(n)] = {false, hz, 0x05, 0x01};
  }

  // Bytes take line time, so the virtual clock moves while the receiver
  // answers and a key scripted for later can arrive.
  void PaceTheLine() { rx.baud = 1200; }

  // The channel data of every select-channel command sent, in order.
  std::vector<int> ChannelsSelected() const {
    // A select body is two leading bytes, the command byte 0x08 at index 2 and one data byte,
    // hence size 4; other commands are skipped. The data byte carries the channel's two decimal
    // digits, so channel 42 is recorded as 0x42.
    std::vector<int> channels;
    for (const std::string& b : SentBodies()) {
      if (b.size() == 4 && b[2] == '\x08') channels.push_back(static_cast<unsigned char>(b[3]));
    }
    return channels;
  }
};

// ---- Page keys ----

struct PageCase {
  // from and to are two-digit channel strings; data is the select data byte expected for to.
  const char* from;
  bool up;
  int data;
  const char* to;
};

// Covers both wrap-arounds, 99 up to 01 and 01 down to 99, and an ordinary step each way.
TEST_F(ChannelTest, PageKeysWrapAndSelectTheNextNumber) {
  for (const PageCase& c : {PageCase{"99", true, 0x01, "01"}, PageCase{"01", false, 0x99, "99"},
                            PageCase{"07", true, 0x08, "08"}, PageCase{"42", false, 0x41, "41"}}) {
    SCOPED_TRACE(std::string(c.from) + (c.up ? " up" : " down"));
    // Cleared for each case, so that SentBodies sees only this case's frames.
    io.serial_written.clear();
    s.Channel = c.from;
    c.up ? ChannelUp(s) : ChannelDown(s);
    // A select is followed by the frequency read and then the mode read, the same pair the program
    // sends at start-up.
    EXPECT_EQ(SentBodies(), (Bodies{Body(0x08, {c.data}), Body(0x03), Body(0x04)}));
    EXPECT_EQ(s.Channel, c.to);
    EXPECT_EQ(ChannelShown(), c.to);
    // rx.channel is numeric, so "08" is compared as 8.
    EXPECT_EQ(rx.channel, std::stoi(c.to));
  }
}

TEST_F(ChannelTest, SelectingShowsTheFirst66CharactersOfTheDescription) {
  // 6 + 60 + 14 = 80 characters: the tail lies past the 66 that are shown.
  const std::string description = "Tower " + std::string(60, 'x') + "TAIL-NOT-SHOWN";
  Fill(8, "0118.700000", 118700000, description);
  s.Channel = "07";
  // From 07 upward this selects 08, the entry just filled.
  ChannelUp(s);
  EXPECT_EQ(DescriptionShown(), description.substr(0, 66));
  EXPECT_EQ(s.Frequency, "0118.700000");
  EXPECT_EQ(FrequencyShown(), "0118.700000");
  // A channel never filled shows blanks over the old description.
  ChannelUp(s);
  // The second step reaches 09, an entry Fill never touched.
  EXPECT_EQ(DescriptionShown(), std::string(66, ' '));
  EXPECT_EQ(s.Frequency, kNoFrequency);
}

TEST_F(ChannelTest, ReadSelectsTheTypedChannelAndEscSendsNothing) {
  // Esc at the channel prompt ends it before any frame is written and leaves the fixture's channel
  // 01 current.
  io.Type("\x1B");
  ChannelRead(s);
  EXPECT_EQ(io.serial_written, "");
  EXPECT_EQ(s.Channel, "01");
  io.Type("42");
  ChannelRead(s);
  EXPECT_EQ(SentBodies(), (Bodies{Body(0x08, {0x42}), Body(0x03), Body(0x04)}));
  EXPECT_EQ(s.Channel, "42");
}

// The step still counts when no answer comes back: the channel moves from 01 to 02 in the state
// and on screen, while the frequency stays the one held before.
TEST_F(ChannelTest, SilentReceiverStillChangesTheChannel) {
  rx.faults.no_answers = true;
  ChannelUp(s);
  EXPECT_EQ(s.Channel, "02");
  EXPECT_EQ(ChannelShown(), "02");
  EXPECT_EQ(s.Frequency, "0145.010000");  // no report came
}

// ---- Write ----

class ChannelWriteTest : public ChannelTest {
 protected:
  // Desk and receiver both start on channel 12 at 145.5 MHz, with the receiver's channel not
  // blank.
  ChannelWriteTest() {
    s.Channel = "12";
    s.Frequency = "0145.500000";
    s.Mode = "2";
    rx.channel = 12;
    rx.frequency_hz = 145500000;
    rx.on_blank_channel = false;
  }
  void ExpectSessionEntry(int n) const {
    const ChannelRecord& r = s.ChannelTable[static_cast<std::size_t>(n)];
    EXPECT_EQ(r.Freq, "0145.500000");
    EXPECT_EQ(r.Mode, "2");
    // 19 letters plus 61 spaces fill the 80-character description.
    EXPECT_EQ(r.Description, "SESSION SET CHANNEL" + std::string(61, ' '));
  }
};

TEST_F(ChannelWriteTest, SameChannelSendsOnlyTheMemoryWrite) {
  // Run once with answers and once silent; the entry is reset on each pass, so the silent pass
  // proves the store on its own.
  for (bool answers : {true, false}) {
    SCOPED_TRACE(answers ? "receiver answers" : "receiver silent");
    io.serial_written.clear();
    s.ChannelTable[12] = ChannelRecord{};
    rx.faults.no_answers = !answers;
    // Enter with no digits keeps the current channel 12, so no select is sent.
    io.Type("\r");
    ChannelWrite(s);
    EXPECT_EQ(SentBodies(), (Bodies{Body(0x09)}));
    ExpectSessionEntry(12);  // stored whether or not the receiver confirmed
    EXPECT_EQ(s.Channel, "12");
  }
  EXPECT_FALSE(rx.memory[12].blank);
}

// Writing to 34 first selects it, which loads 433 MHz; the old channel's frequency and mode are
// then sent back before the memory write, so 34 ends up holding 145.5 MHz, as the hz check shows.
TEST_F(ChannelWriteTest, OtherChannelGetsTheFrequencyAndModeOfTheOldOne) {
  Fill(34, "0433.000000", 433000000, "old entry");
  io.Type("34");
  ChannelWrite(s);
  EXPECT_EQ(SentBodies(), (Bodies{Body(0x08, {0x34}), Body(0x03), Body(0x04),
                                  Body(0x00, {0x00, 0x00, 0x50, 0x45, 0x01}), Body(0x03),
                                  Body(0x01, {0x05}), Body(0x09)}));
  EXPECT_EQ(s.Channel, "34");
  ExpectSessionEntry(34);
  EXPECT_EQ(rx.memory[34].hz, 145500000u);
  // Channel 12's table entry was never filled, and the write to 34 leaves it blank.
  EXPECT_EQ(s.ChannelTable[12].Freq, std::string(11, ' '));  // the old channel untouched
}

// With no frequency known, the frequency frame is left out and the mode frame goes without data;
// the new entry takes the no-frequency marker and "-".
TEST_F(ChannelWriteTest, NoFrequencyIsNotSentToTheOtherChannel) {
  s.Frequency = kNoFrequency;
  s.Mode = "-";
  io.Type("34");
  ChannelWrite(s);
  EXPECT_EQ(SentBodies(),
            (Bodies{Body(0x08, {0x34}), Body(0x03), Body(0x04), Body(0x01), Body(0x09)}));
  EXPECT_EQ(s.ChannelTable[34].Freq, kNoFrequency);
  EXPECT_EQ(s.ChannelTable[34].Mode, "-");
}

TEST_F(ChannelWriteTest, EscSendsAndStoresNothing) {
  // A digit and then Esc: the prompt is abandoned, nothing is sent and neither entry changes.
  io.Type("3\x1B");
  ChannelWrite(s);
  EXPECT_EQ(io.serial_written, "");
  EXPECT_EQ(s.ChannelTable[12].Freq, std::string(11, ' '));
  EXPECT_EQ(s.ChannelTable[3].Freq, std::string(11, ' '));
  EXPECT_EQ(s.Channel, "12");
}

// ---- Clear ----

TEST_F(ChannelTest, ClearSelectsTheChannelShownClearsItAndBlanksItsEntry) {
  Fill(1, "0145.010000", 145010000, "local repeater");
  const ChannelRecord before = s.ChannelTable[1];
  // Clear on the fixture's channel 01 selects it, reads it back and then sends 0x0B.
  ClearChannel(s);
  EXPECT_EQ(SentBodies(), (Bodies{Body(0x08, {0x01}), Body(0x03), Body(0x04), Body(0x0B)}));
  EXPECT_EQ(s.Frequency, kNoFrequency);
  EXPECT_EQ(FrequencyShown(), "----.------");
  EXPECT_EQ(s.Mode, "-");
  EXPECT_EQ(ModeShown(), "---");
  // Only Freq is blanked in the table; mode and description survive, as the next two checks show.
  EXPECT_EQ(s.ChannelTable[1].Freq, std::string(11, ' '));
  EXPECT_EQ(s.ChannelTable[1].Mode, before.Mode);
  EXPECT_EQ(s.ChannelTable[1].Description, before.Description);
  EXPECT_EQ(s.Channel, "01");
  EXPECT_TRUE(rx.memory[1].blank);
}

// The receiver is on channel 01; a typed frequency that channel 05 holds
// makes the identification show 05.  C clears 05, not 01.
TEST_F(ChannelTest, ClearAfterIdentificationClearsTheIdentifiedChannel) {
  Fill(1, "0145.010000", 145010000, "one");
  Fill(5, "0145.500000", 145500000, "five");
  // The desk is on 01 and then tuned to a frequency that 05 holds, so identification moves the
  // current channel to 05.
  ChannelSet(s, "01");
  SendFrequency(s, "0145.500000");
  IdentifyFrequency(s, s.Frequency);
  ASSERT_EQ(s.Channel, "05");
  ClearChannel(s);
  EXPECT_TRUE(rx.memory[5].blank);
  EXPECT_FALSE(rx.memory[1].blank);
  EXPECT_EQ(s.ChannelTable[5].Freq, std::string(11, ' '));
  EXPECT_EQ(s.ChannelTable[1].Freq, "0145.010000");
  // Tuned there again, the frequency is no channel's any more.
  SendFrequency(s, "0145.500000");
  IdentifyFrequency(s, s.Frequency);
  EXPECT_EQ(s.Channel, "05");
  EXPECT_EQ(DescriptionShown(), PadRight("Unidentified frequency", 66));
}

// Two channels hold the same frequency: the one the desk calls current stays
// current, so that PgUp steps from it; otherwise the first match is named.
TEST_F(ChannelTest, IdentificationKeepsTheCurrentChannelWhenItHoldsTheFrequency) {
  Fill(1, "0145.500000", 145500000, "one");
  Fill(60, "0145.500000", 145500000, "sixty");
  Fill(7, "0146.000000", 146000000, "seven");
  struct Case {
    const char* current;
    const char* frequency;
    const char* channel;
    const char* description;
  };
  // The first match in table order is named unless the current channel holds the frequency; "00"
  // is no channel of the receiver's.
  const Case cases[] = {
      {"60", "0145.500000", "60", "sixty"},  // the current channel holds it
      {"01", "0145.500000", "01", "one"},
      {"07", "0145.500000", "01", "one"},  // current, but not this frequency
      {"00", "0145.500000", "01", "one"},  // no channel of the receiver's
      {"60", "0146.000000", "07", "seven"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.current) + " " + c.frequency);
    s.Channel = c.current;
    IdentifyFrequency(s, c.frequency);
    EXPECT_EQ(s.Channel, c.channel);
    EXPECT_EQ(ChannelShown(), c.channel);
    EXPECT_EQ(DescriptionShown(), PadRight(c.description, 66));
  }
  // PgUp goes on from the channel kept.
  s.Channel = "60";
  IdentifyFrequency(s, "0145.500000");
  ChannelUp(s);
  EXPECT_EQ(rx.channel, 61);
}

TEST_F(ChannelTest, ClearOnAChannelTheReceiverLacksSendsNothing) {
  // "00", an empty string and non-digits name no channel, so the clear sends nothing.
  for (const char* channel : {"00", "", "abc"}) {
    s.Channel = channel;
    ClearChannel(s);
    EXPECT_EQ(io.serial_written, "") << '"' << channel << '"';
  }
}

// ---- Channel seek ----

TEST_F(ChannelTest, SeekCirclesThroughTheFilledEntriesUntilAKey) {
  Fill(3, "0145.300000", 145300000, "three");
  Fill(98, "0145.980000", 145980000, "ninety-eight");
  // From 97 upward, 98 is the next filled entry; the search then wraps past 99 to 03 and back to
  // 98, alternating.
  s.Channel = "97";
  // Without line pacing the virtual clock would not reach the key at 2.0 s.
  PaceTheLine();
  io.KeyAt(2.0, "x");
  ChannelSeekUp(s);
  const std::vector<int> seen = ChannelsSelected();
  ASSERT_GE(seen.size(), 3u);
  for (std::size_t i = 0; i < seen.size(); ++i) {
    // Even steps select 98, odd steps 03.
    EXPECT_EQ(seen[i], i % 2 == 0 ? 0x98 : 0x03) << "step " << i;
  }
  EXPECT_EQ(io.KeysWaiting(), 0u);  // the key was consumed
}

TEST_F(ChannelTest, SeekStopsWhereTheSquelchOpens) {
  Fill(3, "0145.300000", 145300000, "three");
  Fill(98, "0145.980000", 145980000, "ninety-eight");
  // A signal at 145.3 MHz opens the squelch on channel 03, which ends the seek after two selects.
  rx.signals.push_back({145.3, 10.0});
  s.Channel = "97";
  ChannelSeekUp(s);
  EXPECT_EQ(ChannelsSelected(), (std::vector<int>{0x98, 0x03}));
  EXPECT_EQ(s.Channel, "03");
  EXPECT_TRUE(s.SquelchOpen);
  EXPECT_EQ(DescriptionShown(), PadRight("three", 66));
}

TEST_F(ChannelTest, SeekDownSkipsEmptyEntriesTheOtherWay) {
  Fill(3, "0145.300000", 145300000, "three");
  Fill(98, "0145.980000", 145980000, "ninety-eight");
  rx.signals.push_back({145.98, 10.0});
  // From 05 downward, 03 comes first; the search then wraps past 01 to 98, where the signal is.
  s.Channel = "05";
  ChannelSeekDown(s);
  EXPECT_EQ(ChannelsSelected(), (std::vector<int>{0x03, 0x98}));
  EXPECT_EQ(s.Channel, "98");
}

struct EmptySeekCase {
  const char* name;
  const char* from;
  bool up;
  bool answers;
  // The one channel data byte that every pass is expected to select.
  int selected;  // channel data of every pass
};

void PrintTo(const EmptySeekCase& c, std::ostream* os) { *os << c.name; }

class EmptyTableSeekTest : public ChannelTest,
                           public ::testing::WithParamInterface<EmptySeekCase> {};

// With no entry filled, each pass reselects one channel: the current one, or from 00 channel 99
// upward and channel 01 downward.
TEST_P(EmptyTableSeekTest, ReselectsOneChannelOnEveryPassAndKeepsTheClockMoving) {
  const EmptySeekCase& c = GetParam();
  rx.faults.no_answers = !c.answers;
  s.Channel = c.from;
  PaceTheLine();
  io.KeyAt(5.0, "x");
  c.up ? ChannelSeekUp(s) : ChannelSeekDown(s);
  const std::vector<int> seen = ChannelsSelected();
  ASSERT_FALSE(seen.empty());
  for (int channel : seen) EXPECT_EQ(channel, c.selected);
  // Each pass waits for the receiver, so the clock reaches the key at 5.0 s and that key ends the
  // seek.
  EXPECT_GE(io.now, 5.0);  // each pass waited for the receiver; the key ended it
  EXPECT_EQ(io.KeysWaiting(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Seeks, EmptyTableSeekTest,
    ::testing::Values(EmptySeekCase{"CurrentChannelAgain", "05", true, true, 0x05},
                      EmptySeekCase{"SilentReceiver", "05", false, false, 0x05},
                      EmptySeekCase{"FromZeroUpIsBounded", "00", true, true, 0x99},
                      EmptySeekCase{"FromZeroDownIsBounded", "00", false, true, 0x01}),
    [](const auto& c) { return std::string(c.param.name); });

// From 00 with only entry 50 filled and a signal on it, the first select opens the squelch and
// ends the seek.
TEST_F(ChannelTest, SeekFromZeroFindsAFilledEntry) {
  Fill(50, "0145.500000", 145500000, "fifty");
  rx.signals.push_back({145.5, 10.0});
  s.Channel = "00";
  ChannelSeekUp(s);
  EXPECT_EQ(ChannelsSelected(), (std::vector<int>{0x50}));
}

}  // namespace
}  // namespace rcv::test
