// The squelch cable on a serial port, through the program's own modem-line
// code: r7000sim serves the lines of a serial device on a socket, and a
// library preloaded into rcvdesk answers TIOCMGET / TIOCMSET on that device
// from there (a pseudo-terminal has no modem lines of its own).
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "journey_fixture.h"

namespace e2e {
namespace {

// What the program sends to tune the receiver to 145.100 and 145.101 MHz.
constexpr char kTuneTo145100[] = "rx FE FE 08 E0 00 00 00 10 45 01 FD";
constexpr char kTuneTo145101[] = "rx FE FE 08 E0 00 00 10 10 45 01 FD";

class SerialSquelch : public JourneyFixture {
 protected:
  // r7000sim with a 12 kHz station at 145.100 MHz, its printer-port socket
  // out of the way; LPT1 links to `lpt_target`, whose modem lines r7000sim
  // serves; the program started with the lines preloaded.
  void SitDownWithCable(const std::string& lpt_target, const std::string& device,
                        const std::vector<std::string>& options) {
    std::vector<std::string> all = {"--lpt", "SIMLPT",   "--modem-lines",
                                    "MODEM", "--signal", "145.1:12"};
    all.insert(all.end(), options.begin(), options.end());
    ASSERT_TRUE(desk.StartReceiver(all));
    ASSERT_EQ(symlink(lpt_target.c_str(), desk.PathOf("LPT1").c_str()), 0);
    desk.Start(25, 80,
               {"LD_PRELOAD=" MODEM_LINES_PRELOAD, "RCV_MODEM_DEVICE=" + device,
                "RCV_MODEM_SOCKET=" + desk.PathOf("MODEM")});
    ASSERT_TRUE(desk.WaitForMainScreen());
  }

  // The dial turned at the set: the report brings a squelch reading.
  void DialAndExpect(const char* mhz, const char* frequency, const char* squelch) {
    desk.TellReceiver(std::string("dial ") + mhz);
    EXPECT_TRUE(desk.WaitForValue(kFrequencySpot, frequency));
    EXPECT_TRUE(desk.WaitForValue(kSquelchSpot, squelch));
  }
};

TEST_F(SerialSquelch, CableOnTheCivAdaptersOwnLinesStopsTheSeek) {
  // LPT1 and COM1 lead to one device: the program opens it once.
  ASSERT_NO_FATAL_FAILURE(SitDownWithCable("COM1", desk.PathOf("COM1"), {}));
  ASSERT_TRUE(desk.WaitForValue(kFrequencySpot, "0145.010000"));
  EXPECT_TRUE(desk.WaitForValue(kSquelchSpot, "Closed"));

  const std::size_t mark = desk.ReceiverLog().size();
  desk.Type("]");
  // Up past the centre to the upper edge, then back to the middle.
  ASSERT_TRUE(desk.WaitForReceiver(kTuneTo145101, mark));
  const std::size_t above = desk.ReceiverLog().find(kTuneTo145101, mark);
  ASSERT_TRUE(desk.WaitForReceiver(kTuneTo145100, above));
  EXPECT_TRUE(desk.WaitForValue(kFrequencySpot, "0145.100000"));
  EXPECT_TRUE(desk.WaitForValue(kSquelchSpot, " Open "));
  EXPECT_TRUE(desk.WaitForReceiverState("frequency 145.100000 "));
  ASSERT_NO_FATAL_FAILURE(LeaveWithEsc());
}

TEST_F(SerialSquelch, CableOnASecondSerialDeviceFollowsTheSquelch) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  const std::string second = ttyname(slave);
  close(slave);
  ASSERT_NO_FATAL_FAILURE(SitDownWithCable(second, second, {"--frequency", "145.1"}));
  EXPECT_TRUE(desk.WaitForValue(kSquelchSpot, " Open "));
  DialAndExpect("145.5", "0145.500000", "Closed");
  DialAndExpect("145.104", "0145.104000", " Open ");
  ASSERT_NO_FATAL_FAILURE(LeaveWithEsc());
  close(master);
}

}  // namespace
}  // namespace e2e
