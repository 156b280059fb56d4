// Journeys of a user at the desk: the real rcvdesk on a terminal, the real
// r7000sim as the receiver on COM1.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "journey_fixture.h"

namespace e2e {
namespace {

// Reads the whole sample database in binary, so its CR LF line ends reach the scratch directory
// unchanged. A file that cannot be opened gives an empty string, which the load test checks for
// before using it.
std::string SampleDatabase() {
  std::ifstream in(SAMPLE_DATABASE, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A short request naming the size needed, in place of the frame.
bool EnlargeRequestShown(const VtScreen& s) {
  // The request counts as shown when row 1 does not start with the frame's top-left corner and
  // both "80" and "25" appear somewhere on the screen. Their order and the wording around them are
  // not checked.
  return !s.Row(1).starts_with("╔") && s.Contains("80") && s.Contains("25");
}

// Adds nothing to the fixture, so each test gets a fresh Desk with its own scratch directory and a
// new simulator.
class Journey : public JourneyFixture {};

TEST_F(Journey, FirstStartCreatesTheSettingsAndShowsWhatTheReceiverIsTunedTo) {
  // The settings file must be absent here, otherwise the program would read a file instead of
  // creating one and the test would check nothing.
  ASSERT_FALSE(desk.FileExists("RCVDESK.CFG"));
  // The receiver sits on a station: its squelch is open.
  ASSERT_NO_FATAL_FAILURE(SitDown({"--frequency", "432.1", "--mode", "ssb", "--signal", "432.1"}));

  // Read as soon as the main screen is drawn, the file still holds the twelve default lines
  // (145.01 MHz), not the 432.1 MHz the receiver reports. The values on screen are waited for only
  // afterwards.
  EXPECT_EQ(desk.ReadFile("RCVDESK.CFG"), kDefaultSettings);
  ASSERT_TRUE(desk.WaitForValue(kFrequencySpot, "0432.100000"));
  EXPECT_TRUE(desk.WaitForValue(kModeSpot, "SSB"));
  EXPECT_TRUE(desk.WaitForValue(kSquelchSpot, " Open "));
  EXPECT_TRUE(desk.WaitForValue(kIncrementSpot, "0001.0"));
  EXPECT_TRUE(desk.WaitForValue(kLowerLimitSpot, "0144.000000"));
  EXPECT_TRUE(desk.WaitForValue(kUpperLimitSpot, "0148.000000"));
  EXPECT_TRUE(desk.WaitForValue(kChannelSpot, "01"));
  // Outside an edit the main screen keeps the cursor hidden.
  EXPECT_FALSE(desk.Screen().CursorVisible());
  // No memory channel holds this frequency yet.
  EXPECT_TRUE(desk.WaitForScreen(
      [](const VtScreen& s) { return s.Cells(14, 9, 66).starts_with("Unidentified frequency"); },
      "the frequency unidentified"));
}

TEST_F(Journey, ArrowsStepTheFrequencyAndChooseTheStep) {
  ASSERT_NO_FATAL_FAILURE(SitDown());
  ASSERT_TRUE(desk.WaitForValue(kFrequencySpot, "0145.010000"));

  // With the default step of 0001.0, Up adds 1 kHz: 145.010000 becomes 145.011000. Right twice
  // chooses 5 and then 10, so the next Up gives 145.021000. Left goes back to 5, so Down gives
  // 145.016000.
  desk.Press(Key::kUp);
  ASSERT_TRUE(desk.WaitForValue(kFrequencySpot, "0145.011000"));
  EXPECT_TRUE(WaitForReceiverAt("145.011000"));

  desk.Press(Key::kRight);
  ASSERT_TRUE(desk.WaitForValue(kIncrementSpot, "0005.0"));
  desk.Press(Key::kRight);
  ASSERT_TRUE(desk.WaitForValue(kIncrementSpot, "0010.0"));
  desk.Press(Key::kUp);
  ASSERT_TRUE(desk.WaitForValue(kFrequencySpot, "0145.021000"));

  desk.Press(Key::kLeft);
  ASSERT_TRUE(desk.WaitForValue(kIncrementSpot, "0005.0"));
  desk.Press(Key::kDown);
  ASSERT_TRUE(desk.WaitForValue(kFrequencySpot, "0145.016000"));
  EXPECT_TRUE(WaitForReceiverAt("145.016000"));
}

TEST_F(Journey, TypedFrequencyTunesTheReceiver) {
  ASSERT_NO_FATAL_FAILURE(SitDown());
  desk.Type("f");
  ASSERT_TRUE(desk.WaitForScreen(
      [](const VtScreen& s) {
        // The prompt is on row 2, and the visible cursor sits on the frequency's row 6, where the
        // digits are typed.
        return s.Row(2).find("Enter frequency to switch to (25.0000 to 1999.0000 MHz)") !=
                   std::string::npos &&
               s.CursorVisible() && s.CursorRow() == kFrequencySpot.row;
      },
      "the prompt, and the cursor in the frequency"));
  // The typed megahertz and fraction are shown padded to the field's form, so "146.52" reads
  // 0146.520000.
  desk.Type("146.52");
  ASSERT_TRUE(desk.WaitForValue(kFrequencySpot, "0146.520000"));
  desk.Press(Key::kEnter);
  ASSERT_TRUE(desk.WaitForScreen([](const VtScreen& s) { return !s.Contains("Enter frequency"); },
                                 "the banner back"));
  EXPECT_TRUE(WaitForReceiverAt("146.520000"));
  EXPECT_TRUE(desk.WaitForValue(kFrequencySpot, "0146.520000"));
  ASSERT_TRUE(desk.WaitForScreen([](const VtScreen& s) { return !s.CursorVisible(); },
                                 "the cursor hidden"));
}

// The screen shows what the receiver is tuned to, also after a typed
// frequency that goes nowhere.
TEST_F(Journey, TypedFrequencyThatIsNotSentLeavesTheOldOneShown) {
  ASSERT_NO_FATAL_FAILURE(SitDown({"--frequency", "146.52"}));
  ASSERT_TRUE(desk.WaitForValue(kFrequencySpot, "0146.520000"));
  struct Case {
    const char* why;
    const char* digits;
    const char* typed;
    Key last;
    const char* row17;  // until the next key
  };
  // "2500" needs no decimal point because four digits fill the megahertz. It is above 1999 MHz, so
  // Enter rejects it and row 17 keeps the range notice. "12" is abandoned with Esc and leaves row
  // 17 blank.
  const Case cases[] = {
      // Four digits fill the megahertz.
      {"out of range", "2500", "2500.000000", Key::kEnter, "25.0000 to 1999.0000 MHz"},
      {"abandoned", "12", "0012.000000", Key::kEscape, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    desk.Type("F");
    ASSERT_TRUE(desk.WaitForText("Enter frequency to switch to"));
    desk.Type(c.digits);
    ASSERT_TRUE(desk.WaitForValue(kFrequencySpot, c.typed));
    desk.Press(c.last);
    ASSERT_TRUE(desk.WaitForScreen([](const VtScreen& s) { return !s.Contains("Enter frequency"); },
                                   "the banner back"));
    EXPECT_TRUE(desk.WaitForValue(kFrequencySpot, "0146.520000"));
    EXPECT_TRUE(WaitForReceiverAt("146.520000"));
    // Row 17 is compared from column 2 over 78 cells: eight spaces, then the notice from column
    // 10, padded with spaces to the full width.
    const std::string row17 = std::string(8, ' ') + c.row17;
    EXPECT_TRUE(desk.WaitForScreen(
        [&](const VtScreen& s) {
          return s.Cells(17, 2, 78) == row17 + std::string(78 - row17.size(), ' ');
        },
        "row 17"));
  }
  // The whole log is searched from offset 0, so a frame with this prefix at any point in the run,
  // sitting down included, fails the test.
  EXPECT_EQ(desk.ReceiverLog().find("rx FE FE 08 E0 00 "), std::string::npos) << "nothing was sent";
}

TEST_F(Journey, ModeKeysSetTheReceiversMode) {
  ASSERT_NO_FATAL_FAILURE(SitDown());
  struct Case {
    const char* key;
    const char* shown;
    const char* receiver_says;
  };
  // The case list ends on "2" so the mode goes back to FM. The field is three wide, hence "AM "
  // with a trailing space.
  const Case cases[] = {
      {"1", "AM ", "am"}, {"3", "FMn", "fmn"}, {"4", "SSB", "ssb"}, {"2", "FM ", "fm"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    desk.Type(c.key);
    ASSERT_TRUE(desk.WaitForValue(kModeSpot, c.shown));
    // Spaces on both sides keep " mode fm " from matching the state line of "fmn".
    EXPECT_TRUE(desk.WaitForReceiverState(std::string(" mode ") + c.receiver_says + " "));
  }
}

TEST_F(Journey, DialTurnedAtTheSetShowsAtOnce) {
  ASSERT_NO_FATAL_FAILURE(SitDown({"--signal", "145.5"}));
  // The station is on 145.5, but the desk starts on the default 145.01, so the squelch is closed
  // until the dial reaches the signal.
  EXPECT_TRUE(desk.WaitForValue(kSquelchSpot, "Closed"));
  desk.TellReceiver("dial 145.5");
  ASSERT_TRUE(desk.WaitForValue(kFrequencySpot, "0145.500000"));
  EXPECT_TRUE(desk.WaitForValue(kSquelchSpot, " Open "));
  desk.TellReceiver("mode am");
  ASSERT_TRUE(desk.WaitForValue(kModeSpot, "AM "));
  desk.TellReceiver("dial 433.925");
  ASSERT_TRUE(desk.WaitForValue(kFrequencySpot, "0433.925000"));
  EXPECT_TRUE(desk.WaitForValue(kSquelchSpot, "Closed"));
}

TEST_F(Journey, ReportWhileTypingLeavesTheEditIntact) {
  ASSERT_NO_FATAL_FAILURE(SitDown());
  desk.Type("F");
  ASSERT_TRUE(desk.WaitForText("Enter frequency to switch to"));
  desk.Type("14");
  ASSERT_TRUE(desk.WaitForValue(kFrequencySpot, "0014.000000"));
  // The cursor's place in the edit is taken before the report arrives, so the wait below can prove
  // that it returns there.
  const int edit_row = desk.Screen().CursorRow();
  const int edit_column = desk.Screen().CursorColumn();

  // The report shows, and the cursor goes back to where the typing goes on.
  desk.TellReceiver("dial 440.0");
  ASSERT_TRUE(desk.WaitForScreen(
      [&](const VtScreen& s) {
        return s.Cells(kFrequencySpot.row, kFrequencySpot.column, 11) == "0440.000000" &&
               s.CursorVisible() && s.CursorRow() == edit_row && s.CursorColumn() == edit_column;
      },
      "the report, with the cursor back in the edit"));
  EXPECT_TRUE(desk.Screen().Contains("Enter frequency to switch to"));

  // The digits typed before the report are still there.
  desk.Type("5.5");
  desk.Press(Key::kEnter);
  ASSERT_TRUE(desk.WaitForValue(kFrequencySpot, "0145.500000"));
  EXPECT_TRUE(WaitForReceiverAt("145.500000"));
}

TEST_F(Journey, EscLeavesWithTheSettingsWrittenAndTheTerminalRestored) {
  ASSERT_NO_FATAL_FAILURE(SitDown());
  desk.Press(Key::kRight);
  ASSERT_TRUE(desk.WaitForValue(kIncrementSpot, "0005.0"));
  desk.Press(Key::kUp);
  ASSERT_TRUE(desk.WaitForValue(kFrequencySpot, "0145.015000"));
  ASSERT_NO_FATAL_FAILURE(LeaveWithEsc());

  // Indexes into the settings lines: 5 is the frequency, 8 the step, 9 the channel, 10 the mode.
  // With no channel records there are exactly twelve lines.
  const std::vector<std::string> lines = Lines(desk.ReadFile("RCVDESK.CFG"));
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[5], "0145.015000");
  EXPECT_EQ(lines[8], "0005.0");
  EXPECT_EQ(lines[10], "2");  // FM, as the receiver reported it

  EXPECT_FALSE(desk.Screen().AltScreen());
  EXPECT_TRUE(desk.Screen().CursorVisible());
  EXPECT_FALSE(MainScreenShown(desk.Screen()));
  // Only the local, input and output flags are compared. Control characters and speeds are not.
  const termios before = desk.InitialTerminalModes();
  const termios after = desk.TerminalModes();
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
}

TEST_F(Journey, SigtermLeavesTheSameWay) {
  ASSERT_NO_FATAL_FAILURE(SitDown());
  desk.Press(Key::kUp);
  ASSERT_TRUE(desk.WaitForValue(kFrequencySpot, "0145.011000"));
  desk.Signal(SIGTERM);
  ASSERT_TRUE(desk.WaitForExit());
  EXPECT_EQ(desk.ExitCode(), 0);
  const std::vector<std::string> lines = Lines(desk.ReadFile("RCVDESK.CFG"));
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[5], "0145.011000");
  EXPECT_FALSE(desk.Screen().AltScreen());
  EXPECT_TRUE(desk.Screen().CursorVisible());
  EXPECT_EQ(desk.TerminalModes().c_lflag, desk.InitialTerminalModes().c_lflag);
}

TEST_F(Journey, SilentReceiverAndCtrlCSavesTheSettings) {
  // A settings file from an earlier run, last tuned to 430 MHz.
  desk.WriteFile(
      "RCVDESK.CFG",
      "1\r\n1200\r\n1\r\nRCVDESK.DB\r\nEDLIN\r\n0430.000000\r\n0440.000000\r\n0430.000000\r\n"
      "0012.5\r\n07\r\n2\r\n 1 \r\n");
  // The no-echo fault makes the receiver take the program's queries without ever answering them.
  ASSERT_TRUE(desk.StartReceiver({"--fault", "no-echo"}));
  desk.Start();
  // The program asks and asks, and hears nothing.
  ASSERT_TRUE(desk.WaitForReceiver("rx FE FE 08 E0 03 FD"));
  // A raw Ctrl-C byte on the keyboard line. An exit code of 0 shows it is taken as a normal leave.
  desk.SendBytes("\x03");
  ASSERT_TRUE(desk.WaitForExit());
  EXPECT_EQ(desk.ExitCode(), 0);

  const std::vector<std::string> lines = Lines(desk.ReadFile("RCVDESK.CFG"));
  ASSERT_EQ(lines.size(), 12u);
  // The file's 0430.000000 is not kept: the saved frequency is 145.010000 and the mode line is
  // empty, because no answer ever came. The limits, step and channel from the file survive.
  EXPECT_EQ(lines[5], "0145.010000");  // the receiver never said otherwise
  EXPECT_EQ(lines[6], "0440.000000");
  EXPECT_EQ(lines[8], "0012.5");
  EXPECT_EQ(lines[9], "07");
  EXPECT_EQ(lines[10], "");
  EXPECT_FALSE(desk.Screen().AltScreen());
}

TEST_F(Journey, TooSmallTerminalAsksToBeEnlarged) {
  ASSERT_TRUE(desk.StartReceiver());
  // Twenty rows by sixty columns is below the 25 by 80 the main screen needs.
  desk.Start(20, 60);
  ASSERT_TRUE(desk.WaitForScreen(EnlargeRequestShown, "a request to enlarge the terminal"));
  // Nothing is lost meanwhile.
  desk.TellReceiver("dial 146.0");
  ASSERT_TRUE(WaitForReceiverAt("146.000000"));

  desk.Resize(25, 80);
  ASSERT_TRUE(desk.WaitForMainScreen());
  ASSERT_TRUE(desk.WaitForValue(kFrequencySpot, "0146.000000"));

  // Twenty-four rows are still too few, even with 80 columns. A larger terminal such as 30 by 100
  // is accepted.
  desk.Resize(24, 80);
  ASSERT_TRUE(desk.WaitForScreen(EnlargeRequestShown, "the request again"));
  desk.Resize(30, 100);
  ASSERT_TRUE(desk.WaitForMainScreen());
  EXPECT_TRUE(desk.WaitForValue(kFrequencySpot, "0146.000000"));
  ASSERT_NO_FATAL_FAILURE(LeaveWithEsc());
}

TEST_F(Journey, DamagedSettingsFileIsReportedAndTheRunGoesOn) {
  // Only five lines, with "3" on the third. The lines read before the damage are kept and the rest
  // are filled with defaults.
  desk.WriteFile("RCVDESK.CFG", "1\r\n1200\r\n3\r\nSTATIONS.DB\r\nnano\r\n");
  ASSERT_TRUE(desk.StartReceiver());
  desk.Start();
  ASSERT_TRUE(
      desk.WaitForText("File named 'RCVDESK.CFG' is no good.  You may wish to delete it so"));
  ASSERT_TRUE(desk.WaitForText("that it can be recreated properly."));
  ASSERT_TRUE(desk.WaitForText("Press any key to continue..."));
  EXPECT_FALSE(MainScreenShown(desk.Screen()));
  desk.Type(" ");
  ASSERT_TRUE(desk.WaitForMainScreen());
  EXPECT_TRUE(desk.WaitForValue(kIncrementSpot, "0001.0"));
  ASSERT_NO_FATAL_FAILURE(LeaveWithEsc());

  // What was read before the damage stays; the rest are the defaults.
  const std::vector<std::string> lines = Lines(desk.ReadFile("RCVDESK.CFG"));
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[2], "3");
  EXPECT_EQ(lines[3], "STATIONS.DB");
  EXPECT_EQ(lines[4], "nano");
  EXPECT_EQ(lines[6], "0148.000000");
  EXPECT_EQ(lines[8], "0001.0");
}

// The demo's database: the entries that match a search go into the
// receiver's memory channels, which then hold them.
TEST_F(Journey, SampleDatabaseLoadsIntoMemoryChannels) {
  const std::string database = SampleDatabase();
  ASSERT_FALSE(database.empty()) << SAMPLE_DATABASE;
  desk.WriteFile("RCVDESK.DB", database);
  ASSERT_NO_FATAL_FAILURE(SitDown());

  desk.Type("g");
  ASSERT_TRUE(desk.WaitForText("Search string: "));
  desk.Type("tower");
  desk.Press(Key::kEnter);
  ASSERT_TRUE(desk.WaitForText("Start load at channel # 01"));
  // Two digits, 05, replace the offered 01. Answering "n" keeps the other channels as they were.
  desk.Type("05");
  ASSERT_TRUE(desk.WaitForText("Clear other channels (Y or N): N"));
  desk.Type("n");
  // The two towers in channels 5 and 6; the last one written stays current.
  ASSERT_TRUE(desk.WaitForScreen(
      [](const VtScreen& s) {
        // A blank row 17 means the load's prompts are gone, and channel 06 is the last one
        // written.
        return s.Cells(17, 2, 78).find_first_not_of(' ') == std::string::npos &&
               s.Cells(kChannelSpot.row, kChannelSpot.column, 2) == "06";
      },
      "the load finished on channel 06"));
  EXPECT_TRUE(desk.WaitForValue(kFrequencySpot, "0119.100000"));
  EXPECT_TRUE(desk.WaitForValue(kModeSpot, "AM "));
  EXPECT_TRUE(desk.WaitForScreen(
      [](const VtScreen& s) {
        return s.Cells(14, 9, 66).starts_with("Tower, international airport  ");
      },
      "the description of channel 06"));

  // Back one channel: the receiver tunes to what its memory now holds.
  desk.Press(Key::kPageDown);
  ASSERT_TRUE(desk.WaitForValue(kChannelSpot, "05"));
  EXPECT_TRUE(desk.WaitForValue(kFrequencySpot, "0118.100000"));
  EXPECT_TRUE(desk.WaitForScreen(
      [](const VtScreen& s) { return s.Cells(14, 9, 66).starts_with("Tower, regional airport  "); },
      "the description of channel 05"));
  EXPECT_TRUE(WaitForReceiverAt("118.100000"));
  ASSERT_NO_FATAL_FAILURE(LeaveWithEsc());

  const std::vector<std::string> lines = Lines(desk.ReadFile("RCVDESK.CFG"));
  // Twelve settings lines plus two records of three lines each makes 18.
  ASSERT_EQ(lines.size(), 18u);
  EXPECT_EQ(lines[12], " 5 0118.100000");
  EXPECT_EQ(lines[13], "A");
  // 23 is the length of "Tower, regional airport". The description line is padded with spaces to
  // 80.
  EXPECT_EQ(lines[14], "Tower, regional airport" + std::string(80 - 23, ' '));
  EXPECT_EQ(lines[15], " 6 0119.100000");
}

}  // namespace
}  // namespace e2e
