// Opening the serial port, and the receive handler's two rules.
#include "link/serial_port.h"

#include <gtest/gtest.h>

#include "core/events.h"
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
    io.stop_time = 60;  // an open that waited for anything would fail, not hang
  }

  VirtualPlatform io;
  r7000::Receiver rx;
  SimPeer peer;
  ProgramState s;
};

TEST_F(SerialPortTest, OpensTheConfiguredPortAndPutsTheHandlerInForce) {
  s.ComPort = "2";
  s.BaudRate = "9600";
  ASSERT_TRUE(OpenPort(s));
  EXPECT_EQ(io.serial_port, 2);
  EXPECT_EQ(io.serial_baud, 9600);
  EXPECT_TRUE(s.ErrorHandlerInForce);
  EXPECT_EQ(s.PortFailure, "");
}

// The waits below the link run its receive handler once the port is open,
// and not before: there is nothing to receive then.
TEST_F(SerialPortTest, TheWaitsReceiveOnlyOnceThePortIsOpen) {
  rx.TurnDial(433920000, io.now);
  WaitUntil(s, io.now + 0.5);
  EXPECT_EQ(s.Frequency, "0145.010000");
  ASSERT_TRUE(OpenPort(s));
  rx.TurnDial(433920000, io.now);
  WaitUntil(s, io.now + 0.5);
  EXPECT_EQ(s.Frequency, "0433.920000");
}

struct BadSetting {
  const char* com_port;
  const char* baud_rate;
};

class UnopenablePortTest : public SerialPortTest,
                           public ::testing::WithParamInterface<BadSetting> {};

// A port or speed that cannot be opened is reported, not waited on: the
// caller shows the configuration screen.  The open succeeds once the
// settings are put right.
TEST_P(UnopenablePortTest, FailsWithTheReasonUntilTheSettingsArePutRight) {
  s.ComPort = GetParam().com_port;
  s.BaudRate = GetParam().baud_rate;
  EXPECT_FALSE(OpenPort(s));
  EXPECT_EQ(io.serial_opens, 0);
  EXPECT_FALSE(s.PortOpen);
  EXPECT_FALSE(s.ErrorHandlerInForce);
  EXPECT_NE(s.PortFailure, "");
  EXPECT_EQ(io.wait_calls, 0u);
  EXPECT_EQ(io.screen.RowText(19), std::string(80, ' '));  // no screen of its own
  s.ComPort = "1";
  s.BaudRate = "1200";
  EXPECT_TRUE(OpenPort(s));
  EXPECT_EQ(io.serial_opens, 1);
  EXPECT_EQ(s.PortFailure, "");
}

INSTANTIATE_TEST_SUITE_P(Settings, UnopenablePortTest,
                         ::testing::Values(BadSetting{"1", "38400"}, BadSetting{"1", "500"},
                                           BadSetting{"1", " 9600"}, BadSetting{"1", "1200x"},
                                           BadSetting{"1", ""}, BadSetting{"3", "1200"},
                                           BadSetting{"0", "1200"}, BadSetting{"12", "1200"}));

TEST_F(SerialPortTest, AMissingDeviceIsTriedAgain) {
  io.serial_ports = {2};
  EXPECT_FALSE(OpenPort(s));
  io.serial_ports = {1, 2};
  EXPECT_TRUE(OpenPort(s));
  EXPECT_EQ(io.serial_port, 1);
}

// Reopening closes the port first; when the new settings fail, the port
// stays closed and the error handler out of force.
TEST_F(SerialPortTest, AFailedReopenLeavesThePortClosed) {
  ASSERT_TRUE(OpenPort(s));
  s.ComPort = "3";
  EXPECT_FALSE(OpenPort(s));
  EXPECT_FALSE(s.PortOpen);
  EXPECT_FALSE(io.serial_open);
  EXPECT_FALSE(s.ErrorHandlerInForce);
}

TEST_F(SerialPortTest, ReopeningKeepsWhatWasReceived) {
  ASSERT_TRUE(OpenPort(s));
  s.FrameBuffer = std::string("\xFE\xFE\xE0\x08\x03\x00\x00\x01", 8);  // a report cut in two
  s.BaudRate = "4800";
  ASSERT_TRUE(OpenPort(s));
  EXPECT_EQ(io.serial_baud, 4800);
  EXPECT_EQ(io.serial_opens, 2);
  s.RxBuffer = "\x46\x01\xFD";
  ProcessReceived(s);
  EXPECT_EQ(s.Frequency, "0146.010000");
}

TEST_F(SerialPortTest, HandlerIsNeverReenteredNorRunInsideReplyParsing) {
  ASSERT_TRUE(OpenPort(s));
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
  ASSERT_TRUE(OpenPort(s));
  rx.TurnDial(433920000, io.now);
  io.serial_read_error = 57;
  ReceiveHandler(s);
  EXPECT_EQ(s.Frequency, "0433.920000");
}

TEST_F(SerialPortTest, OtherReadErrorsAreNotRepeated) {
  ASSERT_TRUE(OpenPort(s));
  io.serial_read_error = 69;
  EXPECT_THROW(ReceiveHandler(s), ProgramError);
  EXPECT_FALSE(s.InReceiveHandler);  // the guard is released on the way out
}

}  // namespace
}  // namespace rcv::test
