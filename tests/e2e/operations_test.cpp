// Journeys through the operations that run a while on their own: a seek to
// the next signal, scan mode, and the configuration screen that shows when
// the receiver's port cannot be opened.
#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "journey_fixture.h"

namespace e2e {
namespace {

// A settings file as an earlier run left it, with the given baud rate and
// lower limit; tuned to 145.010 MHz with a 1 kHz step.
std::string Settings(std::string_view baud_rate, std::string_view lower_limit) {
  return "1\r\n" + std::string(baud_rate) + "\r\n1\r\nRCVDESK.DB\r\nEDLIN\r\n0145.010000\r\n" +
         "0148.000000\r\n" + std::string(lower_limit) + "\r\n0001.0\r\n01\r\n\r\n 1 \r\n";
}

// What the program sends to tune the receiver to 145.100 and 145.101 MHz.
constexpr char kTuneTo145100[] = "rx FE FE 08 E0 00 00 00 10 45 01 FD";
constexpr char kTuneTo145101[] = "rx FE FE 08 E0 00 00 10 10 45 01 FD";

// The baud rate's value on the configuration screen, under its label.
constexpr Spot kBaudRateSpot{6, 41, 8};

bool ScanHelpShown(const VtScreen& s) {
  return s.Row(19).find("SETTINGS") != std::string::npos &&
         s.Row(19).find("SCANTYPE") != std::string::npos &&
         s.Row(24).find("Scan delay:*") != std::string::npos;
}

bool ConfigurationShown(const VtScreen& s) {
  return s.Row(19).find("CONFIGURATION") != std::string::npos &&
         s.Row(21).find("e<X>it") != std::string::npos;
}

class Operations : public JourneyFixture {
 protected:
  // Until a seek that found the station at 145.100 MHz has finished its
  // centring: the screen passes that frequency on the way to the upper edge,
  // so it is only the answer once the program has been above it and come
  // back.  A key pressed before then would end the centring and be used up.
  bool WaitForCentredOn145100(std::size_t from) {
    if (!desk.WaitForReceiver(kTuneTo145101, from)) return false;
    const std::size_t above = desk.ReceiverLog().find(kTuneTo145101, from);
    if (!desk.WaitForReceiver(kTuneTo145100, above)) return false;
    return desk.WaitForScreen(
        [](const VtScreen& s) {
          return s.Cells(kFrequencySpot.row, kFrequencySpot.column, kFrequencySpot.width) ==
                     "0145.100000" &&
                 s.Cells(kSquelchSpot.row, kSquelchSpot.column, kSquelchSpot.width) == " Open ";
        },
        "145.100 with the squelch open");
  }
};

TEST_F(Operations, SeekUpStopsCentredOnTheNextSignal) {
  // The user asks for a log of the stops by creating it.
  desk.WriteFile("RCVDESK.LOG", "");
  // A 12 kHz wide station above the frequency the program starts on.
  ASSERT_NO_FATAL_FAILURE(SitDown({"--signal", "145.1:12"}));
  ASSERT_TRUE(desk.WaitForValue(kFrequencySpot, "0145.010000"));
  EXPECT_TRUE(desk.WaitForValue(kSquelchSpot, "Closed"));

  const std::size_t mark = desk.ReceiverLog().size();
  desk.Type("]");
  ASSERT_TRUE(WaitForCentredOn145100(mark));
  EXPECT_TRUE(WaitForReceiverAt("145.100000"));
  // The centring's 1 kHz step does not stay in the field.
  EXPECT_TRUE(desk.WaitForValue(kIncrementSpot, "0001.0"));

  // One line for the stop, written as the seek ends: local time, frequency, mode.
  std::string log;
  ASSERT_TRUE(desk.WaitFor([&] { return !(log = desk.ReadFile("RCVDESK.LOG")).empty(); },
                           "the stop in RCVDESK.LOG"));
  EXPECT_TRUE(
      std::regex_match(log, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d 0145\.100000 FM\n)")))
      << log;
  ASSERT_NO_FATAL_FAILURE(LeaveWithEsc());
}

TEST_F(Operations, ScanStopsOnASignalAndEscReturnsToTheFrequencyBefore) {
  // The scan starts at the lower limit, a little below the station.
  desk.WriteFile("RCVDESK.CFG", Settings("1200", "0145.050000"));
  ASSERT_NO_FATAL_FAILURE(SitDown({"--frequency", "145.01", "--signal", "145.1:12"}));
  ASSERT_TRUE(desk.WaitForValue(kFrequencySpot, "0145.010000"));

  desk.Type("s");
  ASSERT_TRUE(desk.WaitForScreen(ScanHelpShown, "the scan help panel"));
  EXPECT_TRUE(WaitForReceiverAt("145.050000"));

  const std::size_t mark = desk.ReceiverLog().size();
  desk.Type(" ");
  ASSERT_TRUE(WaitForCentredOn145100(mark));
  EXPECT_TRUE(WaitForReceiverAt("145.100000"));

  desk.Press(Key::kEscape);
  ASSERT_TRUE(desk.WaitForMainScreen());
  EXPECT_TRUE(desk.WaitForValue(kFrequencySpot, "0145.010000"));
  EXPECT_TRUE(WaitForReceiverAt("145.010000"));
  EXPECT_TRUE(desk.WaitForValue(kSquelchSpot, "Closed"));
  ASSERT_NO_FATAL_FAILURE(LeaveWithEsc());
}

TEST_F(Operations, UnusableBaudRateIsCorrectedOnTheConfigurationScreen) {
  // The serial line does not run at 38400 baud: the port cannot be opened.
  desk.WriteFile("RCVDESK.CFG", Settings("38400", "0144.000000"));
  ASSERT_TRUE(desk.StartReceiver({"--frequency", "146.52"}));
  desk.Start();
  ASSERT_TRUE(desk.WaitForScreen(
      [](const VtScreen& s) {
        return ConfigurationShown(s) && s.Cells(4, 41, 8) == "BAUDRATE" &&
               s.Cells(kBaudRateSpot.row, kBaudRateSpot.column, kBaudRateSpot.width) == "38400   ";
      },
      "the configuration screen with baud rate 38400"));
  EXPECT_FALSE(MainScreenShown(desk.Screen()));

  desk.Type("b");
  ASSERT_TRUE(desk.WaitForScreen(
      [](const VtScreen& s) {
        return s.Row(2).find("Enter baud rate of radio connection") != std::string::npos &&
               s.CursorVisible() && s.CursorRow() == kBaudRateSpot.row;
      },
      "the prompt, and the cursor in the baud rate"));
  // One more than the value's length: a Backspace on nothing does nothing.
  for (int i = 0; i < 6; ++i) desk.Press(Key::kBackspace);
  ASSERT_TRUE(desk.WaitForValue(kBaudRateSpot, "        "));
  desk.Type("1200");
  ASSERT_TRUE(desk.WaitForValue(kBaudRateSpot, "1200    "));
  desk.Press(Key::kEnter);
  // The port opened: the screen is built anew, the banner back in place.
  ASSERT_TRUE(desk.WaitForScreen(
      [](const VtScreen& s) {
        return ConfigurationShown(s) && !s.Contains("Enter baud rate") && !s.CursorVisible() &&
               s.Cells(kBaudRateSpot.row, kBaudRateSpot.column, kBaudRateSpot.width) == "1200    ";
      },
      "the configuration screen with baud rate 1200"));

  desk.Type("x");
  ASSERT_TRUE(desk.WaitForMainScreen());
  EXPECT_TRUE(desk.WaitForValue(kFrequencySpot, "0146.520000"));
  ASSERT_NO_FATAL_FAILURE(LeaveWithEsc());

  const std::vector<std::string> lines = Lines(desk.ReadFile("RCVDESK.CFG"));
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[1], "1200");
}

// A port that fails on the configuration screen keeps that one screen up
// with the reason; put right, a single X goes back to the main screen.
TEST_F(Operations, FailedPortThenAGoodOneLeavesWithOneX) {
  // COM2 names a device that is not there.
  ASSERT_EQ(symlink("nowhere", desk.PathOf("COM2").c_str()), 0);
  ASSERT_NO_FATAL_FAILURE(SitDown({"--frequency", "146.52"}));
  ASSERT_TRUE(desk.WaitForValue(kFrequencySpot, "0146.520000"));

  desk.Type("p");
  ASSERT_TRUE(desk.WaitForScreen(ConfigurationShown, "the configuration screen"));
  desk.Type("c2");
  desk.Press(Key::kEnter);
  ASSERT_TRUE(desk.WaitForScreen(
      [](const VtScreen& s) {
        return ConfigurationShown(s) &&
               s.Row(17).find("COM2 (./COM2 -> nowhere): No such file or directory") !=
                   std::string::npos;
      },
      "the configuration screen saying why COM2 failed"));

  desk.Type("c1");
  desk.Press(Key::kEnter);
  ASSERT_TRUE(desk.WaitForScreen(
      [](const VtScreen& s) {
        return ConfigurationShown(s) && s.Row(17).find("COM2") == std::string::npos;
      },
      "the configuration screen without the reason"));

  desk.Type("x");
  ASSERT_TRUE(desk.WaitForMainScreen());
  // The port works: a dial turned at the set shows.  By then a screen left
  // underneath would have come back over the main screen.
  desk.TellReceiver("dial 145.5");
  EXPECT_TRUE(desk.WaitForValue(kFrequencySpot, "0145.500000"));
  EXPECT_TRUE(MainScreenShown(desk.Screen()));
  EXPECT_FALSE(ConfigurationShown(desk.Screen()));
  ASSERT_NO_FATAL_FAILURE(LeaveWithEsc());
  EXPECT_EQ(Lines(desk.ReadFile("RCVDESK.CFG")).at(0), "1");
}

}  // namespace
}  // namespace e2e
