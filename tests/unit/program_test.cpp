// The program as a whole on the virtual platform: start-up, the orderly
// exit and its other ways in, and the fatal error path.
#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <stdexcept>

#include "core/errors.h"
#include "desk/main_loop.h"
#include "desk_fixture.h"

namespace rcv::test {
namespace {

constexpr char kDefaultSettings[] =
    "1\r\n1200\r\n1\r\nRCVDESK.DB\r\nEDLIN\r\n0145.010000\r\n0148.000000\r\n"
    "0144.000000\r\n0001.0\r\n01\r\n\r\n 1 \r\n";

class ProgramTest : public DeskTest {};

TEST_F(ProgramTest, FirstStartWritesDefaultsAndReadsTheReceiver) {
  rx.frequency_hz = 433920000;
  rx.mode = 0x05;
  rx.filter = 0x02;  // narrow FM
  EXPECT_EQ(RunUntil(5.0), -1);
  EXPECT_EQ(ReadFile("RCVDESK.CFG"), kDefaultSettings);
  EXPECT_EQ(s.Frequency, "0433.920000");
  EXPECT_EQ(s.Mode, "3");
  EXPECT_NE(io.screen.RowText(6).find("0433.920000"), std::string::npos);
  EXPECT_NE(io.screen.RowText(6).find("FMn"), std::string::npos);
  // The receiver was asked for frequency, then mode.
  const auto bodies = SentBodies();
  ASSERT_GE(bodies.size(), 2u);
  EXPECT_EQ(bodies[0], "\x08\xE0\x03");
  EXPECT_EQ(bodies[1], "\x08\xE0\x04");
}

TEST_F(ProgramTest, SilentReceiverLeavesTheDefaultsAndNeverTheStoredValues) {
  WriteFile("RCVDESK.CFG",
            "1\r\n1200\r\n1\r\nRCVDESK.DB\r\nEDLIN\r\n0430.000000\r\n0148.000000\r\n"
            "0144.000000\r\n0001.0\r\n01\r\n2\r\n 1 \r\n");
  rx.faults.no_answers = true;
  EXPECT_EQ(RunUntil(5.0), -1);
  EXPECT_EQ(s.Frequency, "0145.010000");
  EXPECT_EQ(s.Mode, "");
}

TEST_F(ProgramTest, EscSavesTheStateAndClearsTheScreen) {
  rx.frequency_hz = 146520000;
  io.KeyAt(3.0, "\x1B");
  EXPECT_EQ(RunUntil(10.0), 0);
  const std::string saved = ReadFile("RCVDESK.CFG");
  EXPECT_NE(saved.find("\r\n0146.520000\r\n"), std::string::npos);
  EXPECT_EQ(io.screen.RowText(1), std::string(80, ' '));
  EXPECT_EQ(io.screen.RowText(25), std::string(80, ' '));
  EXPECT_FALSE(io.serial_open);
}

// Ctrl-C, and SIGTERM or SIGHUP (a quit request), leave the same way, even
// from a wait for an echo that never comes.
TEST_F(ProgramTest, QuitFromAnEndlessEchoWaitSavesTheSettings) {
  rx.faults.no_echo = true;
  io.KeyAt(7.0, "\x03");
  EXPECT_EQ(RunUntil(60.0), 0);
  EXPECT_NE(ReadFile("RCVDESK.CFG").find("\r\n0145.010000\r\n"), std::string::npos);
  EXPECT_FALSE(io.serial_open);
  EXPECT_LT(io.now, 8.0);
}

TEST_F(ProgramTest, QuitRequestFromTheMainLoopSavesTheSettings) {
  EXPECT_EQ(RunUntil(2.0), -1);
  s.ScanDelay = 128;
  io.RequestQuit();  // SIGTERM or SIGHUP
  EXPECT_EQ(RunWithExits(s, MainLoop), 0);
  EXPECT_NE(ReadFile("RCVDESK.CFG").find("\r\n 128 \r\n"), std::string::npos);
}

TEST_F(ProgramTest, FatalErrorReportsAndSavesNothing) {
  io.KeyAt(2.0, std::string{'\0', 72});
  EXPECT_EQ(RunUntil(1.5), -1);  // started; the settings file holds the defaults
  io.serial_write_error = 5;     // the Up arrow's frame write fails
  s.ScanDelay = 99;
  io.stop_time = 10.0;
  EXPECT_EQ(RunWithExits(s, MainLoop), 1);
  EXPECT_EQ(ReadFile("RCVDESK.CFG"), kDefaultSettings);
  const std::string words = s.LastWords;
  EXPECT_EQ(words, "Program error # 5 \nIllegal function call\n");
}

TEST_F(ProgramTest, LineErrorRepeatsTheTransfer) {
  io.KeyAt(2.0, std::string{'\0', 72});
  io.KeyAt(5.0, "\x1B");
  EXPECT_EQ(RunUntil(1.5), -1);
  io.serial_write_error = 57;
  io.serial_read_error = 57;
  io.stop_time = 10.0;
  EXPECT_EQ(RunWithExits(s, MainLoop), 0);
  EXPECT_EQ(rx.frequency_hz, 145011000u);
  EXPECT_EQ(s.LastWords, "");
}

// Before the serial port is open no error handler is in force: a settings
// file that cannot be created ends the program with the message alone.
TEST_F(ProgramTest, FirstStartThatCannotWriteTheSettingsEndsWithTheMessage) {
  std::filesystem::remove(dir.path());  // the current directory is gone
  EXPECT_EQ(RunUntil(5.0), 1);
  EXPECT_EQ(s.LastWords, "Path not found\n");
  EXPECT_EQ(io.serial_opens, 0);
}

// Something that stands under the settings file's name but cannot be read
// is reported, never replaced by the defaults.
TEST_F(ProgramTest, UnreadableSettingsFileIsReportedNotReplaced) {
  std::filesystem::create_directory("RCVDESK.CFG");
  io.KeyAt(1.0, "k");  // answers the message
  EXPECT_EQ(RunUntil(5.0), -1);
  EXPECT_TRUE(std::filesystem::is_directory("RCVDESK.CFG"));
  EXPECT_TRUE(s.SettingsLoaded);
  EXPECT_NE(io.screen.RowText(2).find("Version 1.0"), std::string::npos);  // started
}

// A quit at the damaged-file message leaves the file as it was, so that
// the channel records after the damage are not lost.
TEST_F(ProgramTest, QuitAtTheDamagedFileMessageKeepsTheFile) {
  const std::string damaged =
      "2\r\n1200\r\n1\r\nRCVDESK.DB\r\nEDLIN\r\n0145.010000\r\n0148.000000\r\n"
      "0144.000000\r\n0001.0\r\n01\r\n\r\nxx\r\n 7 0433.920000\r\n2\r\nSeven\r\n";
  WriteFile("RCVDESK.CFG", damaged);
  io.KeyAt(1.0, "\x03");
  EXPECT_EQ(RunUntil(5.0), 0);
  EXPECT_EQ(ReadFile("RCVDESK.CFG"), damaged);  // a save would have rewritten line 12
}

TEST_F(ProgramTest, FailuresOutsideTheErrorTableEndTheProgramReported) {
  EXPECT_EQ(RunWithExits(s, [](ProgramState&) { throw std::bad_alloc(); }), 1);
  EXPECT_EQ(s.LastWords, "Out of memory\n");
  s.ErrorHandlerInForce = true;
  EXPECT_EQ(RunWithExits(s, [](ProgramState&) { throw std::length_error("x"); }), 1);
  EXPECT_EQ(s.LastWords, "Program error # 5 \nIllegal function call\n");
}

}  // namespace
}  // namespace rcv::test
