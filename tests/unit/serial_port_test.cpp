// Opening the serial port, and the receive handler's two rules.
#include "link/serial_port.h"

#include <gtest/gtest.h>

#include "core/program_state.h"
#include "link/reply_parsing.h"
#include "receiver.h"
#include "screen/layout.h"
#include "sim_peer.h"
#include "virtual_platform.h"

namespace rcv::test {
namespace {

class SerialPortTest : public ::testing::Test {
 protected:
  SerialPortTest() : peer(rx), s(io) {
    peer.Attach(io);
    LoadFieldTable(s);
  }

  // OpenPort until it returns, the clock reaches `until`, or it waits with
  // nothing to come (the configuration screen waiting for a key); true if
  // it returned.
  bool OpenBy(double until) {
    io.stop_time = until;
    try {
      OpenPort(s);
      return true;
    } catch (const VirtualStop&) {
      return false;
    } catch (const VirtualIdle&) {
      return false;
    }
  }

  VirtualPlatform io;
  r7000::Receiver rx;
  SimPeer peer;
  ProgramState s;
};

TEST_F(SerialPortTest, OpensTheConfiguredPortAndPutsTheHandlerInForce) {
  s.ComPort = "2";
  s.BaudRate = "9600";
  s.ComPortNumber = 1;
  ASSERT_TRUE(OpenBy(1.0));
  EXPECT_EQ(io.serial_port, 2);
  EXPECT_EQ(io.serial_baud, 9600);
  EXPECT_EQ(s.ComPortNumber, 2);
  EXPECT_TRUE(s.ErrorHandlerInForce);
}

struct BadSetting {
  const char* com_port;
  const char* baud_rate;
};

class UnopenablePortTest : public SerialPortTest,
                           public ::testing::WithParamInterface<BadSetting> {};

// A port or speed that cannot be opened brings up the configuration screen,
// which sleeps until a key; the open is tried again once the settings are
// put right.
TEST_P(UnopenablePortTest, IsTriedAgainUntilTheSettingsArePutRight) {
  s.ComPort = GetParam().com_port;
  s.BaudRate = GetParam().baud_rate;
  EXPECT_FALSE(OpenBy(30.0));
  EXPECT_EQ(io.serial_opens, 0);
  EXPECT_FALSE(s.ErrorHandlerInForce);
  EXPECT_EQ(s.ComPortNumber, 1);
  EXPECT_NE(io.screen.RowText(19).find("CONFIGURATION"), std::string::npos);
  EXPECT_LT(io.wait_calls, 10u);
  s.ComPort = "1";
  s.BaudRate = "1200";
  EXPECT_TRUE(OpenBy(60.0));
  EXPECT_EQ(io.serial_opens, 1);
}

INSTANTIATE_TEST_SUITE_P(Settings, UnopenablePortTest,
                         ::testing::Values(BadSetting{"1", "38400"}, BadSetting{"1", "500"},
                                           BadSetting{"1", " 9600"}, BadSetting{"1", "1200x"},
                                           BadSetting{"1", ""}, BadSetting{"3", "1200"},
                                           BadSetting{"0", "1200"}, BadSetting{"12", "1200"}));

TEST_F(SerialPortTest, AMissingDeviceIsTriedAgain) {
  io.serial_ports = {2};
  EXPECT_FALSE(OpenBy(5.0));
  io.serial_ports = {1, 2};
  EXPECT_TRUE(OpenBy(10.0));
  EXPECT_EQ(io.serial_port, 1);
}

TEST_F(SerialPortTest, ReopeningKeepsWhatWasReceived) {
  ASSERT_TRUE(OpenBy(1.0));
  s.FrameBuffer = std::string("\xFE\xFE\xE0\x08\x03\x00\x00\x01", 8);  // a report cut in two
  s.BaudRate = "4800";
  ASSERT_TRUE(OpenBy(2.0));
  EXPECT_EQ(io.serial_baud, 4800);
  EXPECT_EQ(io.serial_opens, 2);
  s.RxBuffer = "\x46\x01\xFD";
  ProcessReceived(s);
  EXPECT_EQ(s.Frequency, "0146.010000");
}

TEST_F(SerialPortTest, HandlerIsNeverReenteredNorRunInsideReplyParsing) {
  ASSERT_TRUE(OpenBy(1.0));
  rx.TurnDial(433920000, io.now);
  s.InProcessReceived = true;
  ReceiveHandler(s);
  EXPECT_EQ(s.RxBuffer, "");  // not read while parsing runs
  s.InProcessReceived = false;
  s.InReceiveHandler = true;
  ReceiveHandler(s);
  EXPECT_EQ(s.RxBuffer, "");
  s.InReceiveHandler = false;
  ReceiveHandler(s);
  EXPECT_EQ(s.Frequency, "0433.920000");
  EXPECT_FALSE(s.InReceiveHandler);
}

TEST_F(SerialPortTest, ALineErrorRepeatsTheReadAndLosesNothing) {
  ASSERT_TRUE(OpenBy(1.0));
  rx.TurnDial(433920000, io.now);
  io.serial_read_error = 57;
  ReceiveHandler(s);
  EXPECT_EQ(s.Frequency, "0433.920000");
}

TEST_F(SerialPortTest, OtherReadErrorsAreNotRepeated) {
  ASSERT_TRUE(OpenBy(1.0));
  io.serial_read_error = 69;
  EXPECT_THROW(ReceiveHandler(s), ProgramError);
  EXPECT_FALSE(s.InReceiveHandler);  // the guard is released on the way out
}

}  // namespace
}  // namespace rcv::test
