// Journeys with lock-outs and a scan that goes on by itself: the real
// rcvdesk on a terminal, the real r7000sim as the receiver.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "journey_fixture.h"

namespace e2e {
namespace {

// A settings file with the given scan limits and a 25 kHz step.
std::string Settings(std::string_view lower, std::string_view upper) {
  return "1\r\n1200\r\n1\r\nRCVDESK.DB\r\nEDLIN\r\n0145.000000\r\n" + std::string(upper) + "\r\n" +
         std::string(lower) + "\r\n0025.0\r\n01\r\n\r\n 1 \r\n";
}

// What the program sends to tune the receiver there.
constexpr char kTuneTo145099[] = "rx FE FE 08 E0 00 00 90 09 45 01 FD";
constexpr char kTuneTo145201[] = "rx FE FE 08 E0 00 00 10 20 45 01 FD";
constexpr char kTuneTo145200[] = "rx FE FE 08 E0 00 00 00 20 45 01 FD";
constexpr char kTuneTo145251[] = "rx FE FE 08 E0 00 00 10 25 45 01 FD";
constexpr char kTuneTo145250[] = "rx FE FE 08 E0 00 00 00 25 45 01 FD";

constexpr char kLocks[] = "# nuisance signals\r\n0145.100000 beacon\r\n";

class LockOutJourney : public JourneyFixture {
 protected:
  // Until the receiver has been above `above` and come back to `centre`,
  // and the screen shows the centre with the squelch open: a centring done.
  bool WaitForCentredOn(const char* above, const char* centre, std::string_view shown,
                        std::size_t from) {
    if (!desk.WaitForReceiver(above, from)) return false;
    if (!desk.WaitForReceiver(centre, desk.ReceiverLog().find(above, from))) return false;
    return desk.WaitForScreen(
        [shown](const VtScreen& s) {
          return s.Cells(kFrequencySpot.row, kFrequencySpot.column, kFrequencySpot.width) ==
                     shown &&
                 s.Cells(kSquelchSpot.row, kSquelchSpot.column, kSquelchSpot.width) == " Open ";
        },
        "the centre with the squelch open");
  }

  bool WaitForRow17(std::string_view text) {
    return desk.WaitForScreen(
        [text](const VtScreen& s) { return s.Row(17).find(text) != std::string::npos; },
        std::string("row 17: ") + std::string(text));
  }
};

TEST_F(LockOutJourney, SeekPassesALockedBeaconAndBTogglesALock) {
  desk.WriteFile("RCVDESK.CFG", Settings("0144.000000", "0148.000000"));
  desk.WriteFile("RCVDESK.SKP", kLocks);
  desk.WriteFile("RCVDESK.LOG", "");
  ASSERT_NO_FATAL_FAILURE(
      SitDown({"--frequency", "145.0", "--signal", "145.1:8", "--signal", "145.2:8"}));
  ASSERT_TRUE(desk.WaitForValue(kFrequencySpot, "0145.000000"));

  const std::size_t mark = desk.ReceiverLog().size();
  desk.Type("]");
  ASSERT_TRUE(WaitForCentredOn(kTuneTo145201, kTuneTo145200, "0145.200000", mark));
  // The beacon was heard and passed without a centring step on it.
  EXPECT_EQ(desk.ReceiverLog().find(kTuneTo145099, mark), std::string::npos);
  std::string log;
  ASSERT_TRUE(desk.WaitForScreen(
      [&](const VtScreen&) { return !(log = desk.ReadFile("RCVDESK.LOG")).empty(); },
      "the log line"));
  EXPECT_NE(log.find(" 0145.200000 FM"), std::string::npos) << log;
  EXPECT_EQ(log.find("0145.100000"), std::string::npos) << log;

  desk.Type("b");
  ASSERT_TRUE(WaitForRow17("0145.200000 locked out"));
  EXPECT_TRUE(desk.WaitForScreen(
      [](const VtScreen& s) { return s.Cells(6, 54, 10) == "LOCKED OUT"; }, "the mark"));
  EXPECT_EQ(desk.ReadFile("RCVDESK.SKP"), std::string(kLocks) + "0145.200000\r\n");

  desk.Type("B");
  ASSERT_TRUE(WaitForRow17("Lock-out removed"));
  EXPECT_TRUE(desk.WaitForScreen(
      [](const VtScreen& s) { return s.Cells(6, 54, 10) == "          "; }, "no mark"));
  EXPECT_EQ(desk.ReadFile("RCVDESK.SKP"), kLocks);
  ASSERT_NO_FATAL_FAILURE(LeaveWithEsc());
}

TEST_F(LockOutJourney, ScanWithAHangGoesOnOnceTheStationFallsSilent) {
  desk.WriteFile("RCVDESK.CFG", Settings("0145.150000", "0145.300000"));
  ASSERT_NO_FATAL_FAILURE(
      SitDown({"--frequency", "145.0", "--signal", "145.2:8", "--signal", "145.25:8"}));
  ASSERT_TRUE(desk.WaitForValue(kFrequencySpot, "0145.000000"));
  const std::string blank_row17 = desk.Screen().Row(17);

  desk.Type("s");
  ASSERT_TRUE(WaitForReceiverAt("145.150000"));
  desk.Type("r");
  ASSERT_TRUE(WaitForRow17("Resume: Hang 2 s"));
  std::size_t mark = desk.ReceiverLog().size();
  desk.Press(Key::kUp);
  ASSERT_TRUE(WaitForCentredOn(kTuneTo145201, kTuneTo145200, "0145.200000", mark));

  // The station goes off the air: no key, and the scan goes on to the next.
  mark = desk.ReceiverLog().size();
  desk.TellReceiver("signal remove 145.2");
  EXPECT_TRUE(desk.WaitForValue(kSquelchSpot, "Closed"));
  ASSERT_TRUE(WaitForCentredOn(kTuneTo145251, kTuneTo145250, "0145.250000", mark));

  desk.Press(Key::kEscape);
  ASSERT_TRUE(desk.WaitForMainScreen());
  EXPECT_TRUE(desk.WaitForScreen([&](const VtScreen& s) { return s.Row(17) == blank_row17; },
                                 "row 17 blank again"));
  ASSERT_NO_FATAL_FAILURE(LeaveWithEsc());
  // Unused, lock-outs leave no file behind.
  EXPECT_FALSE(desk.FileExists("RCVDESK.SKP"));
}

}  // namespace
}  // namespace e2e
