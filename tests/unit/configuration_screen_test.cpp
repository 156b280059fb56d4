// The configuration screen: its keys, what it accepts, and the port it
// opens anew.
#include "config/configuration_screen.h"

#include <gtest/gtest.h>

#include "core/lockouts.h"
#include "desk_fixture.h"
#include "link/serial_port.h"
#include "screen/field_editing.h"
#include "screen/layout.h"

namespace rcv::test {
namespace {

constexpr char kBackspace[] = "\b";
const std::string kPgUp{'\0', 73};
const std::string kUp{'\0', 72};

class ConfigurationScreenTest : public DeskTest {
 protected:
  ConfigurationScreenTest() {
    LoadFieldTable(s);
    LoadIncrementPresets(s);
    io.printer_bases = {0x378, 0x278, 0x3BC};
    OpenPort(s);
  }

  // Runs the screen on `keys` (each a key of its own, 0.1 s apart so that
  // every editor sees them) followed by X.
  void Run(const std::vector<std::string>& keys) {
    double at = io.now;
    for (const auto& k : keys) io.KeyAt(at += 0.1, k);
    io.KeyAt(at + 0.1, "X");
    io.stop_time = at + 100;
    ConfigurationScreen(s);
  }

  static std::vector<std::string> Keys(std::string_view text) { return KeysOf(text); }
};

TEST_F(ConfigurationScreenTest, ShowsTheFiveValuesAndItsHelp) {
  s.DatabaseName = "/home/radio/freqs.db";
  // With no key to come the screen waits for ever: look at it then.
  EXPECT_THROW(ConfigurationScreen(s), VirtualIdle);
  EXPECT_NE(io.screen.Row(4).find("COMPORT"), std::string::npos);
  EXPECT_NE(io.screen.Row(4).find("BAUDRATE"), std::string::npos);
  EXPECT_NE(io.screen.Row(4).find("LPT"), std::string::npos);
  EXPECT_EQ(io.screen.Cells(6, 11, 1), "1");
  EXPECT_EQ(io.screen.Cells(6, 41, 4), "1200");
  EXPECT_EQ(io.screen.Cells(6, 61, 1), "1");
  EXPECT_EQ(io.screen.Cells(10, 11, 20), "/home/radio/freqs.db");
  EXPECT_EQ(io.screen.Cells(14, 11, 5), "EDLIN");
  EXPECT_EQ(io.screen.Cells(19, 2, 78),
            std::string(32, ' ') + "CONFIGURATION" + std::string(33, ' '));
  EXPECT_EQ(io.screen.Cells(21, 2, 78),
            "   <C>omport  <B>audrate  <L>ptnumber  <D>atabasename  <E>ditorname  e<X>it   ");
  EXPECT_EQ(io.screen.Cells(22, 2, 78), std::string(78, ' '));
}

TEST_F(ConfigurationScreenTest, LeavingWithXOrEscRedrawsTheMainScreen) {
  for (const char* leave : {"X", "x", "\x1B"}) {
    io.Key(leave);
    io.stop_time = io.now + 10;
    ConfigurationScreen(s);
    EXPECT_NE(io.screen.Row(19).find("FREQUENCY"), std::string::npos) << leave;
    EXPECT_NE(io.screen.Row(2).find("Version 1.0"), std::string::npos) << leave;
  }
}

TEST_F(ConfigurationScreenTest, ComPortIsOpenedAnew) {
  Run({"c", "2"});
  EXPECT_EQ(s.ComPort, "2");
  EXPECT_EQ(io.serial_port, 2);
  EXPECT_EQ(io.serial_opens, 2);
}

TEST_F(ConfigurationScreenTest, BaudRateIsEditedAgainUntilAccepted) {
  std::vector<std::string> keys{"B", kBackspace, kBackspace, kBackspace, kBackspace};
  for (auto k : Keys("500\r")) keys.push_back(k);  // refused: edited again
  for (int i = 0; i < 3; ++i) keys.push_back(kBackspace);
  for (auto k : Keys(" 9600\r")) keys.push_back(k);  // refused: a leading blank
  for (int i = 0; i < 5; ++i) keys.push_back(kBackspace);
  keys.push_back("\x1B");  // Esc keeps " 9600": still refused
  for (int i = 0; i < 5; ++i) keys.push_back(kBackspace);
  for (auto k : Keys("2400\r")) keys.push_back(k);
  Run(keys);
  EXPECT_EQ(s.BaudRate, "2400");
  EXPECT_EQ(io.serial_baud, 2400);
  EXPECT_EQ(io.serial_opens, 2);
}

// The screen takes exactly the speeds the port opens at.
TEST_F(ConfigurationScreenTest, BaudRatesTakenAreThoseThePortOpensAt) {
  for (const char* speed : {"300", "1200", "2400", "4800", "9600", "19200"}) {
    std::vector<std::string> keys{"B"};
    for (int i = 0; i < 8; ++i) keys.push_back(kBackspace);
    for (auto k : Keys(std::string(speed) + "\r")) keys.push_back(k);
    Run(keys);
    EXPECT_EQ(s.BaudRate, speed);
    EXPECT_EQ(io.serial_baud, std::stol(speed));
    EXPECT_TRUE(s.PortOpen) << speed;
  }
  for (const char* refused : {"38400", "600", "75", "115200"}) {
    std::vector<std::string> keys{"B"};
    for (int i = 0; i < 8; ++i) keys.push_back(kBackspace);
    for (auto k : Keys(std::string(refused) + "\r")) keys.push_back(k);  // edited again
    for (int i = 0; i < 8; ++i) keys.push_back(kBackspace);
    for (auto k : Keys("4800\r")) keys.push_back(k);
    Run(keys);
    EXPECT_EQ(s.BaudRate, "4800") << refused;
  }
}

TEST_F(ConfigurationScreenTest, LptNumberIsEditedAgainUntilOneToThree) {
  Run({"L", "4", "0", "3"});
  EXPECT_EQ(s.LptNumber, "3");
  EXPECT_EQ(s.SquelchDataPort, 0x3BC);
  EXPECT_EQ(s.SquelchStatusPort, 0x3BD);
}

TEST_F(ConfigurationScreenTest, EscOnTheLptNumberKeepsItAndLocatesThePortAgain) {
  s.LptNumber = "2";
  Run({"L", "\x1B"});
  EXPECT_EQ(s.LptNumber, "2");
  EXPECT_EQ(s.SquelchDataPort, 0x278);
}

TEST_F(ConfigurationScreenTest, NamesTakeAnyTextUpToTheirWidth) {
  std::vector<std::string> keys{"D"};
  for (int i = 0; i < 10; ++i) keys.push_back(kBackspace);  // an empty name
  keys.push_back("\r");
  keys.push_back("e");
  for (int i = 0; i < 5; ++i) keys.push_back(kBackspace);
  for (auto k : Keys(std::string(40, 'v'))) keys.push_back(k);
  keys.push_back("\r");
  Run(keys);
  EXPECT_EQ(s.DatabaseName, "");
  EXPECT_EQ(s.EditorName, std::string(36, 'v'));
}

// Names in any script, as typed: 36 columns, a wide character two of them.
TEST_F(ConfigurationScreenTest, NamesInAnyScriptAreTypedAndShown) {
  std::vector<std::string> keys{"D"};
  for (int i = 0; i < 10; ++i) keys.push_back(kBackspace);
  for (auto k : Keys("Москва.DB")) keys.push_back(k);
  keys.push_back("\r");
  keys.push_back("E");
  for (int i = 0; i < 5; ++i) keys.push_back(kBackspace);
  for (auto k : Keys("/opt/редактор " + std::string(20, 'x') + "東京")) keys.push_back(k);
  keys.push_back("\r");
  Run(keys);
  EXPECT_EQ(s.DatabaseName, "Москва.DB");
  // 14 + 20 columns, and only one wide character still fits.
  EXPECT_EQ(s.EditorName, "/opt/редактор " + std::string(20, 'x') + "東");
}

// A name wider than its field (from a hand-edited settings file) is shown
// shortened in the middle, inside the frame, so that the file's own name
// shows; the name itself is kept as it is.
TEST_F(ConfigurationScreenTest, LongNamesAreShownShortenedInsideTheirFrames) {
  const struct {
    const char* name;
    const char* shown;  // 36 columns from column 11, then the frame
  } cases[] = {
      {"/srv/radio/lists/2026/monitoring/airband/FREQS.DB", "/srv/radio/lists/...airband/FREQS.DB"},
      {"/usr/local/share/editors/東京エディタ/bin/edit --wait",
       "/usr/local/share/.../bin/edit --wait"},
      // A wide character that would not fit leaves a column blank.
      {"/opt/東京エディタ/東京エディタ/東京エディタ/edit", "/opt/東京エディタ...京エディタ/edit "},
      {"/home/radio/exactly-36-columns/A.DB", "/home/radio/exactly-36-columns/A.DB "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    s.DatabaseName = c.name;
    s.EditorName = c.name;
    EXPECT_THROW(ConfigurationScreen(s), VirtualIdle);
    for (const int row : {10, 14}) {
      EXPECT_EQ(io.screen.Cells(row, 11, 36) + io.screen.Cells(row, 47, 2),
                std::string(c.shown) + "│ ")
          << "row " << row;
    }
    EXPECT_EQ(s.DatabaseName, c.name);
    EXPECT_EQ(s.EditorName, c.name);
  }
}

// The line editor shows such a name whole while it is edited; once the
// edit ends, kept, cancelled or cut to fit, the name is in its frame again.
TEST_F(ConfigurationScreenTest, LongNameIsBackInsideItsFrameAfterAnEdit) {
  const std::string name = "/srv/radio/lists/2026/monitoring/airband/FREQS.DB";
  const std::string shortened = "/srv/radio/lists/...airband/FREQS.DB";
  const std::string cut = "/srv/radio/lists/2026/monitori";
  const std::vector<std::string> backspaces(19, kBackspace);
  const struct {
    const char* name;
    std::vector<std::string> keys;  // after the letter
    std::string stored;
    std::string shown;  // 36 columns
  } cases[] = {
      {"Esc", {"\x1B"}, name, shortened},
      {"Enter", {"\r"}, name, shortened},
      {"CutToFit", {}, cut, cut + std::string(6, ' ')},
  };
  for (const char letter : {'D', 'E'}) {
    const int row = letter == 'D' ? 10 : 14;
    std::string& value = letter == 'D' ? s.DatabaseName : s.EditorName;
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(1, letter) + " " + c.name);
      value = name;
      std::vector<std::string> keys = c.keys;
      if (keys.empty()) {
        keys = backspaces;
        keys.push_back("\r");
      }
      double at = io.now;
      io.KeyAt(at += 0.1, std::string(1, letter));
      for (const auto& k : keys) io.KeyAt(at += 0.1, k);
      EXPECT_THROW(ConfigurationScreen(s), VirtualIdle);
      EXPECT_EQ(value, c.stored);
      EXPECT_EQ(io.screen.Cells(row, 11, 36) + io.screen.Cells(row, 47, 2), c.shown + "│ ");
    }
  }
}

// Values no key could put right (from a hand-edited settings file) start
// the edit from a valid one instead of trapping the user.
TEST_F(ConfigurationScreenTest, LptNumberWithoutDigitsIsEditedFromOne) {
  for (const char* bad : {"", ".", ".5"}) {
    s.LptNumber = bad;
    Run({"L", "2"});
    EXPECT_EQ(s.LptNumber, "2") << '"' << bad << '"';
  }
}

TEST_F(ConfigurationScreenTest, ComPortOfAnotherLayoutIsEditedFromOne) {
  for (const char* bad : {"", "12"}) {
    s.ComPort = bad;
    Run({"C", "2"});
    EXPECT_EQ(s.ComPort, "2") << '"' << bad << '"';
    EXPECT_EQ(io.serial_port, 2);
  }
}

// The edit starts from "1", but only what is typed and taken replaces the
// stored value: Esc keeps it (and the port is opened with it, as after any
// Esc).
TEST_F(ConfigurationScreenTest, ComPortOfAnotherLayoutSurvivesACancelledEdit) {
  for (const char* bad : {"", "12"}) {
    s.ComPort = bad;
    io.KeyAt(io.now + 0.1, "C");
    io.KeyAt(io.now + 0.2, "\x1B");  // the edit cancelled: the port cannot open
    io.KeyAt(io.now + 0.3, "X");     // tries again, fails, and stays
    io.stop_time = io.now + 50;
    EXPECT_THROW(ConfigurationScreen(s), VirtualIdle) << '"' << bad << '"';
    EXPECT_EQ(s.ComPort, bad);
    EXPECT_FALSE(s.PortOpen);
  }
}

// A port that will not open keeps this one screen up (no second screen
// nests inside it); once it is put right, a single X leaves.
TEST_F(ConfigurationScreenTest, OneXLeavesOnceAFailedPortIsPutRight) {
  io.serial_ports = {1};
  double at = io.now;
  for (const char* k : {"C", "2", "\r", "C", "1", "\r", "X"}) io.KeyAt(at += 0.1, k);
  io.stop_time = 50;
  ConfigurationScreen(s);  // returns, rather than waiting on a screen underneath
  EXPECT_TRUE(s.PortOpen);
  EXPECT_EQ(io.serial_port, 1);
  EXPECT_EQ(io.KeysWaiting(), 0u);
  EXPECT_NE(io.screen.Row(19).find("FREQUENCY"), std::string::npos);
  EXPECT_EQ(io.screen.Cells(17, 2, 78), std::string(78, ' '));
}

// X or Esc while the port still fails tries it again and stays; once the
// device is there, the same key leaves.
TEST_F(ConfigurationScreenTest, LeavingWithThePortStillFailingStays) {
  for (const char* leave : {"X", "\x1B"}) {
    io.serial_ports = {2};
    io.KeyAt(io.now + 0.1, "C");
    io.KeyAt(io.now + 0.2, "1");
    io.KeyAt(io.now + 0.3, "\r");
    io.KeyAt(io.now + 0.4, leave);
    io.stop_time = io.now + 5;
    EXPECT_THROW(ConfigurationScreen(s), VirtualIdle) << leave;
    EXPECT_FALSE(s.PortOpen) << leave;
    EXPECT_NE(io.screen.Row(19).find("CONFIGURATION"), std::string::npos) << leave;
    EXPECT_EQ(io.screen.Cells(17, 2, 78), CenterText("COM1: not there", 78)) << leave;

    io.serial_ports = {1, 2};
    io.KeyAt(io.now + 0.1, leave);
    io.stop_time = io.now + 5;
    ConfigurationScreen(s);
    EXPECT_TRUE(s.PortOpen) << leave;
    EXPECT_NE(io.screen.Row(19).find("FREQUENCY"), std::string::npos) << leave;
  }
}

// Row 17 says why the port failed: a long device path (or port text, from a
// hand-edited settings file) is shortened in the middle so that the reason
// after it shows.
TEST_F(ConfigurationScreenTest, PortFailureShowsItsReasonWhateverThePath) {
  const struct {
    const char* device;  // behind the ports
    std::string port;
    const char* row;
  } cases[] = {
      {"/dev/ttyUSB0", "1", "COM1 (/dev/ttyUSB0): not there"},
      {"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0-on-the-desk-hub", "1",
       "COM1 (/dev/serial/by-id/usb-FTDI...85BI-if00-port0-on-the-desk-hub): not there"},
      {"", "1" + std::string(80, '0'),
       "COM100000000000000000000...00000000000000000000000: no such port, only 1 and 2"},
  };
  io.serial_ports = {2};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    io.serial_device = c.device;
    s.ComPort = c.port;
    io.KeyAt(io.now + 0.1, "C");
    io.KeyAt(io.now + 0.2, "\x1B");  // the value kept, and the port opened anew
    EXPECT_THROW(ConfigurationScreen(s), VirtualIdle);
    EXPECT_FALSE(s.PortOpen);
    EXPECT_EQ(io.screen.Cells(17, 2, 78), CenterText(c.row, 78));
  }
}

TEST_F(ConfigurationScreenTest, ExtendedAndOtherKeysChangeNothing) {
  Run({kPgUp, kUp, "Q", "7", " "});
  EXPECT_EQ(s.ComPort, "1");
  EXPECT_EQ(io.serial_opens, 1);
}

// What the receiver reports while this screen is up (the dial turned, the
// mode switched at the set) is taken, but nothing of the main screen is
// drawn over this one: no value, no squelch, no lock-out mark, not even the
// blanks that take a mark away.  Once left, the main screen shows it all.
struct ReportMeanwhileCase {
  const char* name;
  const char* locks;  // RCVDESK.SKP
  void (*act)(r7000::Receiver&, double at);
  const char* frequency;  // on the main screen afterwards
  const char* mode;
  const char* mark;  // beside the frequency afterwards
};

void PrintTo(const ReportMeanwhileCase& c, std::ostream* os) { *os << c.name; }

class ReportMeanwhileTest : public ConfigurationScreenTest,
                            public ::testing::WithParamInterface<ReportMeanwhileCase> {
 protected:
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int row = 1; row <= 25; ++row) rows.push_back(io.screen.Row(row));
    return rows;
  }
};

TEST_P(ReportMeanwhileTest, NothingOfTheMainScreenIsDrawnOverIt) {
  const ReportMeanwhileCase& c = GetParam();
  s.LockOuts = ParseLockOuts(c.locks);
  s.Mode = "2";       // FM
  DrawMainScreen(s);  // the marks of the frequency before stand on it
  EXPECT_THROW(ConfigurationScreen(s), VirtualIdle);
  const std::vector<std::string> built = Rows();

  c.act(rx, io.now + 1);
  EXPECT_THROW(ConfigurationScreen(s), VirtualIdle);
  EXPECT_EQ(Rows(), built);

  io.KeyAt(io.now + 0.1, "X");
  ConfigurationScreen(s);
  EXPECT_EQ(io.screen.Cells(6, 9, 11), c.frequency);
  EXPECT_EQ(io.screen.Cells(6, 25, 3), c.mode);
  EXPECT_EQ(io.screen.Cells(6, 54, 10), c.mark);
  EXPECT_EQ(io.screen.Cells(10, 18, 10), "LOCKED OUT");  // channel 01, as before
}

INSTANTIATE_TEST_SUITE_P(
    Reports, ReportMeanwhileTest,
    ::testing::Values(
        ReportMeanwhileCase{"DialToALockedFrequency", "0146.000000\nCH01\n",
                            [](r7000::Receiver& r, double at) { r.TurnDial(146000000, at); },
                            "0146.000000", "FM ", "LOCKED OUT"},
        ReportMeanwhileCase{"DialOffALockedFrequency", "0145.010000\nCH01\n",
                            [](r7000::Receiver& r, double at) { r.TurnDial(146000000, at); },
                            "0146.000000", "FM ", "          "},
        ReportMeanwhileCase{"ModeSwitched", "0145.010000\nCH01\n",
                            [](r7000::Receiver& r, double at) { r.SwitchMode(0x02, 0x01, at); },
                            "0145.010000", "AM ", "LOCKED OUT"}),
    [](const auto& c) { return std::string(c.param.name); });

// A port that will not open at start-up brings the screen up; once the
// speed is put right, start-up goes on and reads the receiver.
class ConfigurationAtStartUpTest : public DeskTest {};

TEST_F(ConfigurationAtStartUpTest, UnopenablePortShowsTheScreenUntilFixed) {
  WriteFile("RCVDESK.CFG",
            "1\r\n38400\r\n1\r\nRCVDESK.DB\r\nEDLIN\r\n0145.010000\r\n0148.000000\r\n"
            "0144.000000\r\n0001.0\r\n01\r\n\r\n 1 \r\n");
  double at = 1.0;
  for (const char* k : {"b", "\b", "\b", "\b", "\b", "\b", "9", "6", "0", "0", "\r", "x"}) {
    io.KeyAt(at += 0.1, k);
  }
  rx.frequency_hz = 121500000;
  EXPECT_EQ(RunUntil(10.0), -1);
  EXPECT_EQ(s.BaudRate, "9600");
  EXPECT_EQ(io.serial_baud, 9600);
  EXPECT_EQ(s.Frequency, "0121.500000");
}

// At start-up the screen comes up inside the main screen's frame, and row 17
// says why the port did not open, until it does.
TEST_F(ConfigurationAtStartUpTest, UnopenablePortSaysWhyInsideTheMainFrame) {
  const struct {
    const char* port;
    const char* baud;
    const char* why;
  } cases[] = {
      {"3", "1200", "COM3: no such port, only 1 and 2"},
      {"1", "38400", "COM1: no speed of 38400 baud, only 300, 1200, 2400, 4800, 9600 or 19200"},
      {"2", "1200", "COM2: not there"},  // what the platform says
  };
  io.serial_ports = {1};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    WriteFile("RCVDESK.CFG", std::string(c.port) + "\r\n" + c.baud +
                                 "\r\n1\r\nRCVDESK.DB\r\nEDLIN\r\n0145.010000\r\n0148.000000\r\n"
                                 "0144.000000\r\n0001.0\r\n01\r\n\r\n 1 \r\n");
    ProgramState fresh(io);
    io.KeyAt(io.now + 1000, "x");  // keeps the screen waiting, not idle
    io.stop_time = io.now + 5;
    EXPECT_THROW(RunWithExits(fresh, Startup), VirtualStop);
    EXPECT_NE(io.screen.Row(19).find("CONFIGURATION"), std::string::npos);
    EXPECT_EQ(io.screen.Cells(1, 1, 1), "╔");  // the frame's corner
    EXPECT_EQ(io.screen.Cells(2, 2, 77), kBanner);
    EXPECT_EQ(io.screen.Cells(17, 2, 78), CenterText(c.why, 78));
  }
}

TEST_F(ConfigurationAtStartUpTest, PortPutRightClearsTheReason) {
  WriteFile("RCVDESK.CFG",
            "3\r\n1200\r\n1\r\nRCVDESK.DB\r\nEDLIN\r\n0145.010000\r\n0148.000000\r\n"
            "0144.000000\r\n0001.0\r\n01\r\n\r\n 1 \r\n");
  io.KeyAt(1.1, "c");
  io.KeyAt(1.2, "1");  // opens: this screen is built again, without a reason
  io.KeyAt(1000, "x");
  EXPECT_EQ(RunUntil(5.0), -1);
  EXPECT_EQ(s.ComPort, "1");
  EXPECT_TRUE(s.PortOpen);
  EXPECT_EQ(io.screen.Cells(17, 2, 78), std::string(78, ' '));
  EXPECT_NE(io.screen.Row(19).find("CONFIGURATION"), std::string::npos);
}

}  // namespace
}  // namespace rcv::test
