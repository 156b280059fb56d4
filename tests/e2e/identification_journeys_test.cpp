// Journeys around the naming of the frequency the receiver is on: which
// channel the desk calls current, and when it looks again.
#include <gtest/gtest.h>

#include <string>

#include "journey_fixture.h"

namespace e2e {
namespace {

class Identification : public JourneyFixture {
 protected:
  // Settings from an earlier run, current channel `channel`, with the
  // channel records `records` (three CR LF lines each).
  void WriteSettings(const std::string& channel, const std::string& records) {
    desk.WriteFile("RCVDESK.CFG",
                   "1\r\n1200\r\n1\r\nRCVDESK.DB\r\nEDLIN\r\n0145.010000\r\n0148.000000\r\n"
                   "0144.000000\r\n0001.0\r\n" +
                       channel + "\r\n2\r\n 1 \r\n" + records);
  }

  static std::string Record(int n, const std::string& freq, const std::string& description) {
    return " " + std::to_string(n) + " " + freq + "\r\n2\r\n" + description +
           std::string(80 - description.size(), ' ') + "\r\n";
  }

  bool WaitForDescription(const std::string& text) {
    return desk.WaitForValue(kDescriptionSpot, text + std::string(66 - text.size(), ' '));
  }
};

// Channels 01 and 60 hold the same frequency; the desk is on 60.  Looking
// the frequency up again leaves it on 60, and PgUp goes on to 61.
TEST_F(Identification, CurrentChannelStaysWhenAnotherHoldsTheSameFrequency) {
  WriteSettings(
      "60", Record(1, "0145.500000", "Simplex one") + Record(60, "0145.500000", "Simplex sixty"));
  ASSERT_NO_FATAL_FAILURE(SitDown({"--frequency", "146.0"}));
  ASSERT_TRUE(WaitForDescription("Unidentified frequency"));
  ASSERT_TRUE(desk.WaitForValue(kChannelSpot, "60"));

  desk.Type("F");
  ASSERT_TRUE(desk.WaitForText("Enter frequency to switch to"));
  desk.Type("145.5");
  ASSERT_TRUE(desk.WaitForValue(kFrequencySpot, "0145.500000"));
  desk.Press(Key::kEnter);
  ASSERT_TRUE(WaitForReceiverAt("145.500000"));
  // A second after the key the frequency is named: by channel 60's record.
  ASSERT_TRUE(desk.WaitForScreen(
      [](const VtScreen& s) {
        return !s.Cells(kDescriptionSpot.row, kDescriptionSpot.column, 66)
                    .starts_with("Unidentified");
      },
      "the frequency identified"));
  EXPECT_TRUE(WaitForDescription("Simplex sixty"));
  EXPECT_EQ(desk.Value(kChannelSpot), "60");

  desk.Press(Key::kPageUp);
  EXPECT_TRUE(desk.WaitForReceiverState("channel 61 "));
  ASSERT_NO_FATAL_FAILURE(LeaveWithEsc());
  EXPECT_EQ(Lines(desk.ReadFile("RCVDESK.CFG"))[9], "61");
}

// Someone turns the dial at the set: the report shows at once, and a
// second later the desk names the new frequency, as after a key.
TEST_F(Identification, DialTurnedAtTheSetIsIdentifiedASecondLater) {
  WriteSettings("04",
                Record(4, "0147.000000", "Repeater output") + Record(9, "0145.500000", "Calling"));
  ASSERT_NO_FATAL_FAILURE(SitDown({"--frequency", "147.0"}));
  ASSERT_TRUE(WaitForDescription("Repeater output"));

  desk.TellReceiver("dial 146.0");
  ASSERT_TRUE(desk.WaitForValue(kFrequencySpot, "0146.000000"));
  EXPECT_TRUE(WaitForDescription("Unidentified frequency"));
  EXPECT_EQ(desk.Value(kChannelSpot), "04");

  desk.TellReceiver("dial 145.5");
  ASSERT_TRUE(desk.WaitForValue(kFrequencySpot, "0145.500000"));
  EXPECT_TRUE(WaitForDescription("Calling"));
  EXPECT_TRUE(desk.WaitForValue(kChannelSpot, "09"));
  ASSERT_NO_FATAL_FAILURE(LeaveWithEsc());
}

}  // namespace
}  // namespace e2e
