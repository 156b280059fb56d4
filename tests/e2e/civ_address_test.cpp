// rcvdesk with a receiver at another CI-V address: an IC-R7100 at 34.
#include <gtest/gtest.h>

#include "journey_fixture.h"

namespace e2e {
namespace {

class OtherAddress : public JourneyFixture {};

// Start-up reads the set at 34, a step tunes it there, and a turn of its
// dial (reported from 34) reaches the screen.
TEST_F(OtherAddress, ReceiverAt34IsReadTunedAndHeard) {
  ASSERT_TRUE(desk.StartReceiver({"--address", "34", "--frequency", "146.52"}));
  desk.Start(25, 80, {}, {"--civ-address", "34"});
  ASSERT_TRUE(desk.WaitForMainScreen());
  ASSERT_TRUE(desk.WaitForValue(kFrequencySpot, "0146.520000"));

  const std::size_t mark = desk.ReceiverLog().size();
  desk.Press(Key::kUp);
  EXPECT_TRUE(desk.WaitForReceiver("rx FE FE 34 E0 00 00 10 52 46 01 FD", mark));
  EXPECT_TRUE(desk.WaitForValue(kFrequencySpot, "0146.521000"));
  EXPECT_TRUE(WaitForReceiverAt("146.521000"));

  desk.TellReceiver("dial 147.3");
  EXPECT_TRUE(desk.WaitForValue(kFrequencySpot, "0147.300000"));
  EXPECT_EQ(desk.ReceiverLog().find("rx FE FE 08 "), std::string::npos) << "a frame to 08";
  ASSERT_NO_FATAL_FAILURE(LeaveWithEsc());
}

}  // namespace
}  // namespace e2e
