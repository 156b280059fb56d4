// Journeys of a user who strays: keys the program has no use for, a
// receiver or a port that does not work, a terminal that is too small.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "journey_fixture.h"

namespace e2e {
namespace {

class Stumble : public JourneyFixture {};

// What terminals send for keys the program has no use for.
constexpr const char* kStrayKeys[] = {
    "\x1bx",       // Alt+x
    "\x1b[1;2B",   // Shift+Down
    "\x1b[99~",    // a function key the terminal description does not know
    "\x1b[[K",     // F11 on the Linux console
    "\x1b\x1b[A",  // Alt+Up from rxvt
    "\x1bOX",      // an unknown SS3 key
};

TEST_F(Stumble, AltAndUnknownFunctionKeysDoNothing) {
  ASSERT_NO_FATAL_FAILURE(SitDown());
  ASSERT_TRUE(desk.WaitForValue(kFrequencySpot, "0145.010000"));
  // On the main screen: not the exit, and the next key acts as typed.
  int khz = 10;
  for (const char* stray : kStrayKeys) {
    SCOPED_TRACE(std::string(stray + 1));
    desk.SendBytes(stray);
    // Two keys that reach the main loop in one read right after an
    // operation are taken as key and look-ahead, and whatever follows them
    // is dropped: give the stray key a read of its own.
    ASSERT_TRUE(desk.WaitForKeysRead());
    desk.Press(Key::kUp);
    ++khz;
    ASSERT_TRUE(desk.WaitForValue(kFrequencySpot, "0145.0" + std::to_string(khz) + "000"));
  }

  // In a value being typed: no cancel, the edit goes on.
  desk.Type("f");
  ASSERT_TRUE(desk.WaitForText("Enter frequency to switch to"));
  desk.Type("14");
  for (const char* stray : kStrayKeys) desk.SendBytes(stray);
  desk.Type("6.5");
  desk.Press(Key::kEnter);
  ASSERT_TRUE(desk.WaitForScreen([](const VtScreen& s) { return !s.Contains("Enter frequency"); },
                                 "the banner back"));
  EXPECT_TRUE(WaitForReceiverAt("146.500000"));
  EXPECT_TRUE(desk.WaitForValue(kFrequencySpot, "0146.500000"));

  // A lone Esc is still the way out.
  ASSERT_NO_FATAL_FAILURE(LeaveWithEsc());
}

// Seeking down into the bottom of the band: the seek ends there by itself,
// on the raster, and the next key acts as typed.
TEST_F(Stumble, SeekIntoTheBandEdgeEndsThere) {
  ASSERT_NO_FATAL_FAILURE(SitDown({"--frequency", "25.012"}));
  ASSERT_TRUE(desk.WaitForValue(kFrequencySpot, "0025.012000"));
  desk.Type("[");
  // Tuned to 25.000 three times: the last step, then the centring's start
  // and its target.  A key pressed before then would end the seek.
  constexpr std::string_view kTuneTo25000 = "rx FE FE 08 E0 00 00 00 00 25 00 FD";
  std::size_t at = desk.ReceiverLog().size();
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(desk.WaitForReceiver(kTuneTo25000, at)) << i;
    at = desk.ReceiverLog().find(kTuneTo25000, at) + kTuneTo25000.size();
  }
  ASSERT_TRUE(desk.WaitForReceiver("rx FE FE 08 E0 03 FD", at));
  EXPECT_TRUE(desk.WaitForValue(kFrequencySpot, "0025.000000"));
  desk.Press(Key::kUp);
  EXPECT_TRUE(desk.WaitForValue(kFrequencySpot, "0025.001000"));
  EXPECT_TRUE(WaitForReceiverAt("25.001000"));
  ASSERT_NO_FATAL_FAILURE(LeaveWithEsc());
}

// The receiver is on channel 01, the frequency typed is the one written
// into channel 05, which the screen then names.  C clears channel 05, and
// the program forgets it.
TEST_F(Stumble, ClearClearsTheChannelShown) {
  ASSERT_NO_FATAL_FAILURE(SitDown());
  ASSERT_TRUE(desk.WaitForValue(kFrequencySpot, "0145.010000"));
  desk.Type("w");
  ASSERT_TRUE(desk.WaitForText("Enter memory channel"));
  desk.Type("05");
  ASSERT_TRUE(desk.WaitForScreen([](const VtScreen& s) { return !s.Contains("Enter memory"); },
                                 "the banner back"));
  desk.Type("r");
  ASSERT_TRUE(desk.WaitForText("Enter memory channel"));
  desk.Type("01");
  ASSERT_TRUE(desk.WaitForValue(kFrequencySpot, "----.------"));
  desk.Type("f");
  ASSERT_TRUE(desk.WaitForText("Enter frequency to switch to"));
  desk.Type("145.01");
  desk.Press(Key::kEnter);
  ASSERT_TRUE(desk.WaitForValue(kFrequencySpot, "0145.010000"));
  ASSERT_TRUE(desk.WaitForValue(kChannelSpot, "05"));
  ASSERT_TRUE(desk.WaitForScreen(
      [](const VtScreen& s) { return s.Cells(14, 9, 66).starts_with("SESSION SET CHANNEL"); },
      "channel 05 named"));

  const std::size_t mark = desk.ReceiverLog().size();
  desk.Type("c");
  ASSERT_TRUE(desk.WaitForReceiver("rx FE FE 08 E0 08 05 FD", mark));
  const std::size_t selected = desk.ReceiverLog().find("rx FE FE 08 E0 08 05 FD", mark);
  ASSERT_TRUE(desk.WaitForReceiver("rx FE FE 08 E0 0B FD", selected));
  ASSERT_TRUE(desk.WaitForValue(kFrequencySpot, "----.------"));
  EXPECT_TRUE(desk.WaitForReceiverState("channel 05"));
  EXPECT_TRUE(desk.WaitForScreen(
      [](const VtScreen& s) { return s.Cells(14, 9, 66).starts_with("Unidentified frequency"); },
      "the frequency unidentified"));
  ASSERT_NO_FATAL_FAILURE(LeaveWithEsc());
  EXPECT_EQ(desk.ReadFile("RCVDESK.CFG").find("SESSION SET CHANNEL"), std::string::npos);
}

// While the terminal is too small, an arrow does not tune the receiver
// unseen: it waits, and acts once the screen is back.
TEST_F(Stumble, KeysWaitWhileTheTerminalIsTooSmall) {
  ASSERT_NO_FATAL_FAILURE(SitDown());
  ASSERT_TRUE(desk.WaitForValue(kFrequencySpot, "0145.010000"));
  desk.Resize(20, 60);
  ASSERT_TRUE(desk.WaitForScreen([](const VtScreen& s) { return !s.Row(1).starts_with("╔"); },
                                 "a request to enlarge the terminal"));
  const std::size_t mark = desk.ReceiverLog().size();
  desk.Press(Key::kUp);
  // Meanwhile the dial is turned; a key acted on at once would have gone
  // from 145.010 and been overtaken by it.
  desk.TellReceiver("dial 146.0");
  ASSERT_TRUE(WaitForReceiverAt("146.000000"));
  EXPECT_EQ(desk.ReceiverLog().find("rx FE FE 08 E0 00 ", mark), std::string::npos)
      << "nothing tuned while the screen was away";
  desk.Resize(25, 80);
  ASSERT_TRUE(desk.WaitForMainScreen());
  EXPECT_TRUE(desk.WaitForValue(kFrequencySpot, "0146.001000"));
  EXPECT_TRUE(WaitForReceiverAt("146.001000"));
  ASSERT_NO_FATAL_FAILURE(LeaveWithEsc());
}

// Another program holds COM1: the configuration screen comes up inside the
// main screen's frame and says why; once the port is free, X goes on.
TEST_F(Stumble, BusyPortIsNamedWithItsDeviceAndReason) {
  ASSERT_TRUE(desk.StartReceiver());
  const std::string com1 = desk.PathOf("COM1");
  char target[256] = {};
  ASSERT_GT(readlink(com1.c_str(), target, sizeof target - 1), 0);
  const int held = open(com1.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  ASSERT_EQ(ioctl(held, TIOCEXCL), 0);

  desk.Start();
  const std::string why = "COM1 (./COM1 -> " + std::string(target) + "): Device or resource busy";
  ASSERT_TRUE(desk.WaitForScreen(
      [&why](const VtScreen& s) {
        return s.Row(19).find("CONFIGURATION") != std::string::npos &&
               s.Row(17).find(why) != std::string::npos;
      },
      "the configuration screen with the reason"));
  EXPECT_TRUE(desk.Screen().Row(1).starts_with("╔"));
  EXPECT_NE(desk.Screen().Row(2).find("ICOM IC-R7000 Receiver Control Desk"), std::string::npos);

  ioctl(held, TIOCNXCL);
  close(held);
  desk.Type("x");
  ASSERT_TRUE(desk.WaitForMainScreen());
  EXPECT_TRUE(desk.WaitForValue(kFrequencySpot, "0145.010000"));
  EXPECT_FALSE(desk.Screen().Contains("busy"));
  ASSERT_NO_FATAL_FAILURE(LeaveWithEsc());
}

// No receiver on the line: start-up goes on asking, and the otherwise blank
// screen says why and how to leave, until the echo comes back.
TEST_F(Stumble, SilentLineIsExplainedUntilTheEchoReturns) {
  ASSERT_TRUE(desk.StartReceiver({"--fault", "no-echo"}));
  desk.Start();
  ASSERT_TRUE(desk.WaitForScreen(
      [](const VtScreen& s) {
        return s.Row(17).find("COM1 at 1200 baud: no echo comes back") != std::string::npos &&
               s.Row(17).find("Ctrl-C leaves") != std::string::npos;
      },
      "the notice on the blank screen"));
  EXPECT_FALSE(MainScreenShown(desk.Screen()));

  desk.TellReceiver("fault no-echo off");
  ASSERT_TRUE(desk.WaitForMainScreen());
  EXPECT_TRUE(desk.WaitForValue(kFrequencySpot, "0145.010000"));
  EXPECT_TRUE(desk.WaitForScreen([](const VtScreen& s) { return !s.Contains("no echo"); },
                                 "the notice gone"));
  ASSERT_NO_FATAL_FAILURE(LeaveWithEsc());
}

// The receiver switched off, its interface still on the line: everything
// echoes, nothing answers.  After three commands in vain row 17 says so,
// and the first answer takes the notice away.
TEST_F(Stumble, SwitchedOffReceiverIsNamedUntilItAnswers) {
  ASSERT_NO_FATAL_FAILURE(SitDown());
  desk.TellReceiver("fault no-answers on");
  const auto notice = [](const VtScreen& s) {
    return s.Row(17).find("The receiver at address 08 does not answer: is it switched on?") !=
           std::string::npos;
  };
  // Each Up sends the frequency and reads it back: one unanswered command.
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(notice(desk.Screen()));
    const std::size_t from = desk.ReceiverLog().size();
    desk.Press(Key::kUp);
    ASSERT_TRUE(desk.WaitForReceiver("rx FE FE 08 E0 03 FD", from));
  }
  ASSERT_TRUE(desk.WaitForScreen(notice, "the notice on row 17"));
  EXPECT_TRUE(desk.Screen().Row(17).starts_with("║ "));  // inside the frame
  EXPECT_TRUE(MainScreenShown(desk.Screen()));

  desk.TellReceiver("fault no-answers off");
  desk.Press(Key::kUp);
  ASSERT_TRUE(desk.WaitForValue(kFrequencySpot, "0145.011000"));
  EXPECT_TRUE(desk.WaitForScreen(
      [](const VtScreen& s) { return s.Cells(17, 2, 78) == std::string(78, ' '); },
      "row 17 blank again"));
  ASSERT_NO_FATAL_FAILURE(LeaveWithEsc());
}

// A line feed and an escape sequence inside a description (the settings
// file allows both within a line): the screen shows them as glyphs in their
// field, and the log of seek stops as '?', on one line.
TEST_F(Stumble, ControlCharactersInADescriptionStayText) {
  const std::string description = "Line one\nLine two\x1b[2J";
  desk.WriteFile("RCVDESK.CFG",
                 "1\r\n1200\r\n1\r\nRCVDESK.DB\r\nEDLIN\r\n0145.000000\r\n0148.000000\r\n"
                 "0144.000000\r\n0100.0\r\n01\r\n2\r\n 1 \r\n"
                 " 1 0145.500000\r\n2\r\n" +
                     description + std::string(80 - description.size(), ' ') + "\r\n");
  desk.WriteFile("RCVDESK.LOG", "");
  ASSERT_NO_FATAL_FAILURE(SitDown({"--frequency", "145.0", "--signal", "145.5"}));

  desk.Type("]");
  ASSERT_TRUE(desk.WaitForValue(kFrequencySpot, "0145.500000"));
  const std::string shown = "Line one\u25D9Line two\u2190[2J";
  ASSERT_TRUE(desk.WaitForValue(kDescriptionSpot, shown + std::string(66 - 21, ' ')));
  EXPECT_TRUE(MainScreenShown(desk.Screen()));
  EXPECT_EQ(desk.Value(kFrequencySpot), "0145.500000");

  ASSERT_TRUE(desk.WaitForScreen(
      [&](const VtScreen&) { return desk.ReadFile("RCVDESK.LOG").ends_with("\n"); },
      "the stop in the log"));
  const std::string log = desk.ReadFile("RCVDESK.LOG");
  EXPECT_EQ(log.find('\n'), log.size() - 1) << log;
  EXPECT_TRUE(log.ends_with(" 0145.500000 FM 01 Line one?Line two?[2J\n")) << log;
  ASSERT_NO_FATAL_FAILURE(LeaveWithEsc());
}

}  // namespace
}  // namespace e2e
