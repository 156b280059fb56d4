// The tuning commands as frame sequences against the receiver simulator,
// and what the screen shows afterwards.
#include "radio/tuning.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desk_fixture.h"
#include "library/text_utils.h"
#include "radio/memory_channels.h"
#include "screen/field_editing.h"
#include "screen/layout.h"
#include "screen/refresh.h"

namespace rcv::test {
namespace {

// The fixture's s, rx and io come from ConnectedDeskTest. The helpers read fixed screen cells on
// row 6: the frequency field from column 9, 11 wide, mode from 25, 3 wide, and the increment from
// 33, 6 wide, matching texts such as "0145.010000", "FMn" and "0007.0".
class TuningTest : public ConnectedDeskTest {
 protected:
  std::string FrequencyShown() const { return Cells(6, 9, 11); }
  std::string ModeShown() const { return Cells(6, 25, 3); }
  std::string IncrementShown() const { return Cells(6, 33, 6); }

  // Puts the program and the receiver on the same frequency.
  void TuneTo(const std::string& text, std::uint64_t hz) {
    // Both sides are set and the field redrawn, so a step starts from a screen that already shows
    // the start frequency.
    s.Frequency = text;
    rx.frequency_hz = hz;
    RefreshFrequency(s);
  }
};

// ---- Frequency steps ----

struct StepCase {
  const char* name;
  const char* frequency;
  std::uint64_t hz;
  const char* increment;
  bool up;
  // Compared byte for byte with the body sent under command 0x00.
  std::vector<int> data;  // of the set-frequency command
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class FreqStepTest : public TuningTest, public ::testing::WithParamInterface<StepCase> {};

// The step goes out as a 0x00 body with the new frequency, followed by a bare 0x03 body. The state
// is then taken from the receiver's report, not from local arithmetic, and the frequency field
// must show that same report.
TEST_P(FreqStepTest, SendsTheStepThenReadsAndShowsTheReport) {
  const StepCase& c = GetParam();
  TuneTo(c.frequency, c.hz);
  s.Increment = c.increment;
  // The conditional picks the direction; both calls take only the state.
  c.up ? FreqUp(s) : FreqDown(s);
  EXPECT_EQ(SentBodies(), (Bodies{Body(0x00, c.data), Body(0x03)}));
  EXPECT_NE(s.Frequency, c.frequency);  // the receiver's report came in
  EXPECT_EQ(FrequencyShown(), s.Frequency);
}

// The lambda turns each case's name into the test's name. DownFromTypedTopOfBand steps 1000 kHz
// down from 1999.5 MHz, to 1998.5 MHz.
INSTANTIATE_TEST_SUITE_P(Steps, FreqStepTest,
                         ::testing::Values(StepCase{"UpByTwelveAndAHalfKilohertz",
                                                    "0145.010000",
                                                    145010000,
                                                    "0012.5",
                                                    true,
                                                    {0x00, 0x25, 0x02, 0x45, 0x01}},
                                           StepCase{"DownByOneKilohertz",
                                                    "0145.010000",
                                                    145010000,
                                                    "0001.0",
                                                    false,
                                                    {0x00, 0x90, 0x00, 0x45, 0x01}},
                                           StepCase{"DownFromTypedTopOfBand",
                                                    "1999.500000",
                                                    1999500000,
                                                    "1000.0",
                                                    false,
                                                    {0x00, 0x00, 0x50, 0x98, 0x09}}),
                         [](const auto& c) { return std::string(c.param.name); });

// Starting from the fixture's 145.010000 MHz, a 12.5 kHz step up gives 145.0225 MHz, written in
// the field's four-plus-six digit form.
TEST_F(TuningTest, FreqUpShowsTheReportedFrequency) {
  s.Increment = "0012.5";
  FreqUp(s);
  EXPECT_EQ(s.Frequency, "0145.022500");
  EXPECT_EQ(FrequencyShown(), "0145.022500");
}

struct EdgeCase {
  const char* frequency;
  const char* increment;
  bool up;
};

// No case writes any byte, and both the state and the field keep the starting text. This covers
// 25.000000 MHz stepped down 1 kHz, which would fall under 25 MHz, and the all-dash text stepped
// either way.
TEST_F(TuningTest, StepsPastTheBandEdgesSendNothing) {
  for (const EdgeCase& c :
       {EdgeCase{"1998.999000", "0001.0", true}, EdgeCase{"0025.000000", "0001.0", false},
        EdgeCase{"1999.500000", "0000.1", false}, EdgeCase{"----.------", "0001.0", true},
        EdgeCase{"----.------", "5000.0", false}}) {
    SCOPED_TRACE(std::string(c.frequency) + (c.up ? " up " : " down ") + c.increment);
    s.Frequency = c.frequency;
    // Draws the start value first, so an unchanged field afterwards means no redraw with another
    // value.
    RefreshFrequency(s);
    s.Increment = c.increment;
    c.up ? FreqUp(s) : FreqDown(s);
    EXPECT_EQ(io.serial_written, "");
    EXPECT_EQ(s.Frequency, c.frequency);
    EXPECT_EQ(FrequencyShown(), c.frequency);
  }
}

TEST_F(TuningTest, SilentReceiverLeavesTheFrequencyAfterItsSecond) {
  // With no answer, the 1 kHz step from 145.010000 MHz is sent as usual, but the state and field
  // keep the old frequency, since no report came.
  rx.faults.no_answers = true;  // echoes only
  FreqUp(s);
  EXPECT_EQ(SentBodies(), (Bodies{Body(0x00, {0x00, 0x10, 0x01, 0x45, 0x01}), Body(0x03)}));
  EXPECT_EQ(s.Frequency, "0145.010000");
  EXPECT_EQ(FrequencyShown(), "0145.010000");
  // One answer wait of 1.0 s, and no frame written twice.
  EXPECT_GE(io.now, 1.0);
  EXPECT_LT(io.now, 1.5);
}

// ---- Typed frequency ----

TEST_F(TuningTest, TypedFrequencyIsSentWithoutItsThousandsDigit) {
  // Keys are queued before FreqSet, which reads them as its edit runs.
  io.Type("1296000000");
  FreqSet(s);
  EXPECT_EQ(SentBodies(), (Bodies{Body(0x00, {0x00, 0x00, 0x00, 0x96, 0x02}), Body(0x03)}));
  // Afterwards row 2, columns 2 to 78, must hold kBanner.
  EXPECT_EQ(Cells(2, 2, 77), kBanner);
}

TEST_F(TuningTest, EscInTheFrequencyEditSendsNothing) {
  // Esc after two digits cancels the edit; the mode stays empty, unlike Enter on no frequency,
  // which sets it.
  io.Type("12\x1B");
  FreqSet(s);
  EXPECT_EQ(io.serial_written, "");
  EXPECT_EQ(s.Frequency, "0145.010000");
  EXPECT_EQ(s.Mode, "");
  EXPECT_EQ(FrequencyShown(), "0145.010000");  // not the cancelled digits
}

// A cancelled edit puts back its own field and touches no other: a marker
// written into the SQUELCH field beside it stays.
TEST_F(TuningTest, EscRewritesOnlyTheEditedField) {
  // Each row pairs a key with its edit and the cells of that edit's field. The marker is written
  // at row 6, column 45 before each edit, and the field is read before, so after the cancel both
  // must be as they were.
  const struct {
    const char* key;
    void (*operation)(ProgramState&);
    int row, column, width;
  } cases[] = {
      {"F", FreqSet, 6, 9, 11},
      {"I", IncrSet, 6, 33, 6},
      {"R", ChannelRead, 10, 9, 2},
  };
  for (const auto& c : cases) {
    const std::string before = Cells(c.row, c.column, c.width);
    io.MoveCursor(6, 45);
    io.Write("marker");
    io.Type("1\x1B");
    c.operation(s);
    EXPECT_EQ(Cells(6, 45, 6), "marker") << c.key;
    EXPECT_EQ(Cells(c.row, c.column, c.width), before) << c.key;
  }
  EXPECT_EQ(io.serial_written, "");
}

TEST_F(TuningTest, TypedFrequencyOutsideTheBandIsDropped) {
  // 24.999999 MHz lies just below the 25 MHz lower end, so nothing is sent.
  io.Type("24.999999");
  FreqSet(s);
  EXPECT_EQ(io.serial_written, "");
  EXPECT_EQ(s.Frequency, "0145.010000");
  EXPECT_EQ(FrequencyShown(), "0145.010000");  // the receiver's, not the typed one
}

TEST_F(TuningTest, EnterOnNoFrequencyShowsFmAndSendsNothing) {
  // Enter with nothing typed on kNoFrequency stores mode "M", shown as "FM ", and still sends
  // nothing.
  s.Frequency = kNoFrequency;
  io.Type("\r");
  FreqSet(s);
  EXPECT_EQ(s.Mode, "M");
  EXPECT_EQ(ModeShown(), "FM ");
  EXPECT_EQ(io.serial_written, "");
}

TEST_F(TuningTest, ReportDuringAnotherFieldsEditLeavesTheEditAlone) {
  // Keys come at 0.2 and 0.3 s, and the receiver reports 146.5 MHz at 0.5 s. IncrSet then runs out
  // of keys and throws VirtualIdle, which leaves the edit open. The report has updated the
  // frequency, the field shows "25" as "0025.0" with the cursor still in it, and s.Increment keeps
  // "0001.0" because Enter never came.
  io.KeyAt(0.2, "2");
  io.KeyAt(0.3, "5");
  rx.TurnDial(146500000, 0.5);
  EXPECT_THROW(IncrSet(s), VirtualIdle);  // the report came; still waiting for a key
  EXPECT_EQ(s.Frequency, "0146.500000");
  EXPECT_EQ(FrequencyShown(), "0146.500000");
  EXPECT_EQ(IncrementShown(), "0025.0");
  EXPECT_TRUE(io.screen.CursorVisible());
  EXPECT_EQ(io.CursorRow(), 6);
  EXPECT_EQ(io.CursorColumn(), 36);
  EXPECT_EQ(s.Increment, "0001.0");
}

TEST_F(TuningTest, ReportDuringTheFrequencyEditKeepsTheTypedDigits) {
  // The report at 0.5 s arrives between typed digits; the edit keeps "12", adds "6", and Enter
  // sends 126 MHz, not the reported 146.5 MHz.
  io.KeyAt(0.1, "1");
  io.KeyAt(0.2, "2");
  rx.TurnDial(146500000, 0.5);
  io.KeyAt(1.0, "6");
  io.KeyAt(1.1, "\r");
  FreqSet(s);
  EXPECT_EQ(SentBodies(), (Bodies{Body(0x00, {0x00, 0x00, 0x00, 0x26, 0x01}), Body(0x03)}));
  EXPECT_EQ(s.Frequency, "0126.000000");
  EXPECT_EQ(FrequencyShown(), "0126.000000");
}

// ---- Mode ----

TEST_F(TuningTest, ModeIsSentStoredAndShownWithoutAReport) {
  // With no answers, mode state and field must come from the code alone. Only one 0x01 body goes
  // out per mode, with no read request after it; serial_written is cleared each time so SentBodies
  // sees only the current call.
  rx.faults.no_answers = true;
  struct {
    const char* code;
    std::vector<int> data;
    const char* shown;
  } const cases[] = {{"3", {0x05, 0x02}, "FMn"}, {"1", {0x02}, "AM "}, {"S", {0x05, 0x00}, "SSB"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    io.serial_written.clear();
    ModeSet(s, c.code);
    EXPECT_EQ(SentBodies(), Bodies{Body(0x01, c.data)});
    EXPECT_EQ(s.Mode, c.code);
    EXPECT_EQ(ModeShown(), c.shown);
  }
}

// ---- Tuning step ----

TEST_F(TuningTest, TypedStepIsStoredAndShown) {
  // "7" is stored in the field's form, four integer digits and one decimal, "0007.0"; the "9"
  // cancelled by Esc then leaves it.
  io.Type("7\r");
  IncrSet(s);
  EXPECT_EQ(s.Increment, "0007.0");
  EXPECT_EQ(IncrementShown(), "0007.0");
  io.Type("9\x1B");
  IncrSet(s);
  EXPECT_EQ(s.Increment, "0007.0");
  EXPECT_EQ(IncrementShown(), "0007.0");
  EXPECT_EQ(io.serial_written, "");
}

struct PresetCase {
  const char* start;
  bool up;
  const char* result;
};

TEST_F(TuningTest, ArrowsStepThroughThePresets) {
  // From 7.0, between presets, up gives 10.0 and down gives 5.0, and 25.0 up gives 100.0. At the
  // ends nothing moves: 5000.0 up, 0000.1 down and 7000.0 down all stay where they were.
  for (const PresetCase& c :
       {PresetCase{"0007.0", true, "0010.0"}, PresetCase{"0007.0", false, "0005.0"},
        PresetCase{"0025.0", true, "0100.0"}, PresetCase{"5000.0", true, "5000.0"},
        PresetCase{"0000.1", false, "0000.1"}, PresetCase{"7000.0", false, "7000.0"}}) {
    SCOPED_TRACE(std::string(c.start) + (c.up ? " up" : " down"));
    s.Increment = c.start;
    RefreshIncrement(s);
    c.up ? IncrUp(s) : IncrDown(s);
    EXPECT_EQ(s.Increment, c.result);
    EXPECT_EQ(IncrementShown(), c.result);
  }
  EXPECT_EQ(io.serial_written, "");
}

// ---- Scan limits ----

TEST_F(TuningTest, LimitsInTheBandAreStoredAsTyped) {
  // "1999.5" is stored as "1999.500000". A cancelled lower limit keeps the fixture's 0144.000000,
  // and "150" becomes "0150.000000". The upper field is on row 10 and the lower on row 6, both
  // from column 66; limits send nothing.
  io.Type("1999.5\r");
  UpperLimitSet(s);
  EXPECT_EQ(s.UpperLimit, "1999.500000");
  EXPECT_EQ(Cells(10, 66, 11), "1999.500000");
  io.Type("3\x1B");
  LowerLimitSet(s);
  EXPECT_EQ(s.LowerLimit, "0144.000000");
  io.Type("150\r");
  LowerLimitSet(s);
  EXPECT_EQ(s.LowerLimit, "0150.000000");
  EXPECT_EQ(Cells(6, 66, 11), "0150.000000");
  EXPECT_EQ(io.serial_written, "");
}

// ---- Values out of range ----

// A typed value outside its range is not taken: its field shows the value
// in force again, and row 17 gives the range.
struct RangeCase {
  const char* name;
  void (*edit)(ProgramState&);
  const char* typed;
  // A pointer to a ProgramState string, so one test reads and writes the frequency, a limit or the
  // increment.
  std::string ProgramState::*value;
  const char* before;
  const char* after;
  int row, column;     // of the field's value
  const char* notice;  // "" when the value is taken
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

class RangeTest : public TuningTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(RangeTest, ValueOutsideItsRangeIsRefusedAndTheRangeShown) {
  const RangeCase& c = GetParam();
  // The value is set through the member pointer without a redraw.
  s.*c.value = c.before;
  io.MoveCursor(6, 9);
  io.Type(c.typed);
  c.edit(s);
  EXPECT_EQ(s.*c.value, c.after);
  const std::string after(c.after);
  EXPECT_EQ(Cells(c.row, c.column, static_cast<int>(after.size())), after);
  // Row 17 shows eight spaces and the notice, padded to 78 columns; a taken value leaves the row
  // blank.
  EXPECT_EQ(Cells(17, 2, 78), PadRight(std::string(8, ' ') + c.notice, 78));
  EXPECT_FALSE(io.screen.CursorVisible());
  // A refusal is marked by a non-empty notice, and KeyNoticeShown must match it.
  const bool refused = c.notice[0] != '\0';
  EXPECT_EQ(s.KeyNoticeShown, refused);
}

constexpr char kMHz[] = "25.0000 to 1999.0000 MHz";
constexpr char kKHz[] = ".1 to 9999.9 kHz";

// "25" is the lowest taken frequency, and "24.9999" is refused. "2500" abandoned with Esc shows no
// notice, unlike "2500" with Enter. The step "0" is refused, while "0.1" and "9999.9" are both
// taken.
INSTANTIATE_TEST_SUITE_P(
    Values, RangeTest,
    ::testing::Values(RangeCase{"FrequencyAbove", FreqSet, "2500\r", &ProgramState::Frequency,
                                "0145.010000", "0145.010000", 6, 9, kMHz},
                      RangeCase{"FrequencyBelow", FreqSet, "24.9999\r", &ProgramState::Frequency,
                                "0145.010000", "0145.010000", 6, 9, kMHz},
                      RangeCase{"FrequencyLowest", FreqSet, "25\r", &ProgramState::Frequency,
                                "0145.010000", "0025.000000", 6, 9, ""},
                      RangeCase{"FrequencyAbandoned", FreqSet, "2500\x1B", &ProgramState::Frequency,
                                "0145.010000", "0145.010000", 6, 9, ""},
                      RangeCase{"UpperLimitAbove", UpperLimitSet, "2000\r",
                                &ProgramState::UpperLimit, "0148.000000", "0148.000000", 10, 66,
                                kMHz},
                      RangeCase{"UpperLimitBelow", UpperLimitSet, "12\r", &ProgramState::UpperLimit,
                                "0148.000000", "0148.000000", 10, 66, kMHz},
                      RangeCase{"UpperLimitTaken", UpperLimitSet, "1999.999999\r",
                                &ProgramState::UpperLimit, "0148.000000", "1999.999999", 10, 66,
                                ""},
                      RangeCase{"LowerLimitBelow", LowerLimitSet, "0\r", &ProgramState::LowerLimit,
                                "0144.000000", "0144.000000", 6, 66, kMHz},
                      RangeCase{"LowerLimitTaken", LowerLimitSet, "25\r", &ProgramState::LowerLimit,
                                "0144.000000", "0025.000000", 6, 66, ""},
                      RangeCase{"StepZero", IncrSet, "0\r", &ProgramState::Increment, "0012.5",
                                "0012.5", 6, 33, kKHz},
                      RangeCase{"StepSmallest", IncrSet, "0.1\r", &ProgramState::Increment,
                                "0012.5", "0000.1", 6, 33, ""},
                      RangeCase{"StepLargest", IncrSet, "9999.9\r", &ProgramState::Increment,
                                "0012.5", "9999.9", 6, 33, ""}),
    [](const auto& c) { return std::string(c.param.name); });

// ---- Refresh operations ----

// A line feed inside a description (legal in the settings file) is a cell
// like any other: the screen neither scrolls nor breaks the line.
TEST_F(TuningTest, DescriptionWithControlCharactersStaysInItsField) {
  // All 25 rows are saved, so any scroll or clear caused by the controls would show on some row
  // other than 14.
  std::vector<std::string> before;
  for (int r = 1; r <= 25; ++r) before.push_back(io.screen.Row(r));
  const std::string description = "one\ntwo\r\x1B[2J\x1B[1;1Hthree";
  s.ChannelTable[1].Description = PadRight(description, 80);
  s.Channel = "01";
  RefreshChannel(s);
  for (int r = 1; r <= 25; ++r) {
    if (r == 14) continue;
    EXPECT_EQ(io.screen.Row(r), before[static_cast<std::size_t>(r - 1)]) << "row " << r;
  }
  // The controls as their PC glyphs: ◙ for the line feed, ♪, ←.
  EXPECT_EQ(Cells(14, 9, 66), PadRight("one◙two♪←[2J←[1;1Hthree", 66));
  // 66 cells from column 9 end at column 74, so the frame at 75 shows the text did not spill over
  // it.
  EXPECT_EQ(Cells(14, 75, 1), "│");  // the field's frame after it
}

TEST_F(TuningTest, RefreshesWriteTheirFieldsAndPutTheCursorBack) {
  s.Channel = "42";
  s.ChannelTable[42].Description = PadRight(std::string(70, 'd'), 80);
  s.SquelchOpen = true;
  // The cursor is put away from every field; both refreshes must return it to row 20, column 30.
  io.MoveCursor(20, 30);
  RefreshChannel(s);
  RefreshFrequency(s);
  EXPECT_EQ(Cells(10, 9, 2), "42");
  // The 70-character description is cut to the field's 66 cells, with the frame after them.
  EXPECT_EQ(Cells(14, 9, 67), std::string(66, 'd') + "│");
  EXPECT_EQ(Cells(6, 45, 6), " Open ");
  EXPECT_EQ(io.CursorRow(), 20);
  EXPECT_EQ(io.CursorColumn(), 30);
}

TEST_F(TuningTest, DescriptionOfAChannelOutsideTheTableIsBlank) {
  for (int channel : {100, -1, 1000}) {
    // The field is first filled with x, so blanks afterwards come from ShowDescription and not
    // from an untouched screen.
    ShowValue(s, std::string(66, 'x'), 7);
    ShowDescription(s, channel);
    EXPECT_EQ(Cells(14, 9, 66), std::string(66, ' ')) << channel;
  }
}

}  // namespace
}  // namespace rcv::test
