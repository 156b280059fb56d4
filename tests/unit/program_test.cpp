// The program as a whole on the virtual platform: start-up, the orderly
// exit and its other ways in, and the fatal error path.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <new>
#include <stdexcept>

#include "core/errors.h"
#include "desk/main_loop.h"
#include "desk_fixture.h"
#include "library/text_utils.h"
#include "library/unicode_text.h"
#include "platform/files.h"

namespace rcv::test {
namespace {

constexpr char kDefaultSettings[] =
    "1\r\n1200\r\n1\r\nRCVDESK.DB\r\nEDLIN\r\n0145.010000\r\n0148.000000\r\n"
    "0144.000000\r\n0001.0\r\n01\r\n\r\n 1 \r\n";

class ProgramTest : public DeskTest {
 protected:
  // Carries on with the main loop until the program ends or the virtual
  // clock reaches `until`: the exit status, or -1 when it still runs.
  int LoopUntil(double until) {
    io.stop_time = until;
    try {
      return RunWithExits(s, MainLoop);
    } catch (const VirtualStop&) {
      return -1;
    }
  }
};

TEST_F(ProgramTest, FirstStartWritesDefaultsAndReadsTheReceiver) {
  rx.frequency_hz = 433920000;
  rx.mode = 0x05;
  rx.filter = 0x02;  // narrow FM
  EXPECT_EQ(RunUntil(5.0), -1);
  EXPECT_EQ(ReadFile("RCVDESK.CFG"), kDefaultSettings);
  EXPECT_EQ(s.Frequency, "0433.920000");
  EXPECT_EQ(s.Mode, "3");
  EXPECT_NE(io.screen.Row(6).find("0433.920000"), std::string::npos);
  EXPECT_NE(io.screen.Row(6).find("FMn"), std::string::npos);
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
  EXPECT_EQ(io.screen.Row(1), std::string(80, ' '));
  EXPECT_EQ(io.screen.Row(25), std::string(80, ' '));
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

// A fatal error after the settings were read saves them first, so that no
// fault loses the run; the report names the failed file.
TEST_F(ProgramTest, FatalErrorSavesTheRunThenReports) {
  io.KeyAt(2.0, std::string{'\0', 72});
  EXPECT_EQ(RunUntil(1.5), -1);  // started; the settings file holds the defaults
  io.serial_write_error = 5;     // the Up arrow's frame write fails
  s.ScanDelay = 99;
  io.stop_time = 10.0;
  EXPECT_EQ(RunWithExits(s, MainLoop), 1);
  EXPECT_NE(ReadFile("RCVDESK.CFG").find("\r\n 99 \r\n"), std::string::npos);
  EXPECT_EQ(s.LastWords, "Program error # 5 \nIllegal function call\n");

  // A failed file is named in the report.
  s.ScanDelay = 77;
  EXPECT_EQ(RunWithExits(s, [](ProgramState&) { throw FileError("RCVDESK.DB", ENOENT, false); }),
            1);
  EXPECT_EQ(s.LastWords, "Program error # 53 \nRCVDESK.DB: File not found\n");
  EXPECT_NE(ReadFile("RCVDESK.CFG").find("\r\n 77 \r\n"), std::string::npos);
}

// A save that fails at Esc says why on row 17 and asks; any key but Y
// returns to the main screen, so the user can mend things and press Esc
// again; Y leaves with status 1 and the reason for the terminal.
TEST_F(ProgramTest, FailedSaveAtEscAsksWhetherToLeave) {
  EXPECT_EQ(RunUntil(1.5), -1);
  const std::string before = ReadFile("RCVDESK.CFG");
  ASSERT_EQ(chmod("RCVDESK.CFG", 0444), 0);  // write-protected: even root must not write
  s.ScanDelay = 5;
  const std::string question = "RCVDESK.CFG not saved: Permission denied.  Leave anyway (Y/N)? ";
  io.KeyAt(2.0, "\x1B");
  io.KeyAt(3.5, "n");             // after the pause: a key for the main loop
  EXPECT_EQ(LoopUntil(3.0), -1);  // the question waits for its key
  // In line with the other notices, from column 10.
  EXPECT_EQ(io.screen.Cells(17, 2, 8 + question.size()), std::string(8, ' ') + question);
  EXPECT_EQ(io.CursorRow(), 17);
  EXPECT_EQ(io.CursorColumn(), 10 + static_cast<int>(question.size()));

  for (const char* key : {"n", "\x1B", "\r", " "}) {
    io.KeyAt(io.now + 1.0, "\x1B");
    io.KeyAt(io.now + 2.0, key);
    EXPECT_EQ(LoopUntil(io.now + 3.0), -1) << key;
    EXPECT_EQ(io.screen.Cells(17, 2, 78), std::string(78, ' '));  // back on the main screen
    EXPECT_TRUE(io.serial_open);
    EXPECT_EQ(ReadFile("RCVDESK.CFG"), before);
  }
  io.KeyAt(io.now + 1.0, "\x1B");
  io.KeyAt(io.now + 2.0, "y");
  EXPECT_EQ(LoopUntil(io.now + 3.0), 1);
  EXPECT_EQ(s.LastWords, "RCVDESK.CFG not saved: Permission denied\n");
  EXPECT_EQ(ReadFile("RCVDESK.CFG"), before);
  EXPECT_FALSE(io.serial_open);
  EXPECT_EQ(io.screen.Row(17), std::string(80, ' '));
}

// The file a link names may have a long path: shortened in the middle, it
// leaves the reason and the question in sight.
TEST_F(ProgramTest, FailedSaveOfALongNamedFileKeepsTheReasonInSight) {
  const std::string folder = "settings-of-the-receiver-desk-" + std::string(200, 'f');
  std::filesystem::create_directory(folder);
  WriteFile(folder + "/desk.cfg", kDefaultSettings);
  ASSERT_EQ(chmod((folder + "/desk.cfg").c_str(), 0444), 0);
  std::filesystem::create_symlink(folder + "/desk.cfg", "RCVDESK.CFG");
  io.KeyAt(2.0, "\x1B");
  io.KeyAt(3.5, "n");
  EXPECT_EQ(RunUntil(3.0), -1);
  const std::string row = io.screen.Row(17);
  // From column 10: the name's beginning, the mark, its end and the reason.
  const std::size_t name = row.find("        setting");
  const std::size_t mark = row.find("...");
  const std::size_t reason =
      row.find("esk.cfg not saved: Permission denied.  Leave anyway (Y/N)? ");
  EXPECT_NE(name, std::string::npos) << row;
  EXPECT_NE(mark, std::string::npos) << row;
  EXPECT_NE(reason, std::string::npos) << row;
  EXPECT_LT(name, mark);
  EXPECT_LT(mark, reason);
}

TEST_F(ProgramTest, FailedSaveAtEscSucceedsOnceMended) {
  EXPECT_EQ(RunUntil(1.5), -1);
  ASSERT_EQ(chmod("RCVDESK.CFG", 0444), 0);
  s.ScanDelay = 5;
  io.KeyAt(2.0, "\x1B");
  io.KeyAt(3.0, "x");
  EXPECT_EQ(LoopUntil(4.0), -1);
  ASSERT_EQ(chmod("RCVDESK.CFG", 0644), 0);
  io.KeyAt(5.0, "\x1B");
  EXPECT_EQ(LoopUntil(10.0), 0);
  EXPECT_NE(ReadFile("RCVDESK.CFG").find("\r\n 5 \r\n"), std::string::npos);
  EXPECT_EQ(s.LastWords, "");
}

// Ctrl-C or a signal does not ask: it ends with the reason.
TEST_F(ProgramTest, FailedSaveAtAQuitEndsWithTheReason) {
  EXPECT_EQ(RunUntil(1.5), -1);
  ASSERT_EQ(chmod("RCVDESK.CFG", 0444), 0);
  io.KeyAt(2.0, "\x03");
  io.stop_time = 10.0;
  EXPECT_EQ(RunWithExits(s, MainLoop), 1);
  EXPECT_EQ(s.LastWords, "RCVDESK.CFG not saved: Permission denied\n");
  EXPECT_FALSE(io.serial_open);
}

// Stale temporary files of an interrupted save go at start-up.
TEST_F(ProgramTest, StartupRemovesStaleTemporaryFiles) {
  WriteFile("RCVDESK.CFG." + std::to_string(getpid()) + "-0.tmp", "half a file");
  AgeFile("RCVDESK.CFG." + std::to_string(getpid()) + "-0.tmp", 11);
  EXPECT_EQ(RunUntil(1.5), -1);
  EXPECT_FALSE(std::filesystem::exists("RCVDESK.CFG." + std::to_string(getpid()) + "-0.tmp"));
  EXPECT_TRUE(std::filesystem::exists("RCVDESK.CFG"));
}

// The report printed once the terminal is restored comes out as lines.
TEST(LastWordsTest, PrintAsLinesWithTheirGlyphs) {
  EXPECT_EQ(WithControlGlyphs("Program error # 53 \nRCVDESK.DB: File not found\n", true),
            "Program error # 53 \nRCVDESK.DB: File not found\n");
  // Control characters never steer the terminal: the PC glyph, '?' for C1.
  EXPECT_EQ(WithControlGlyphs("\u2591\u00E9\n\x01\x1B[2J\u009B\u0141\u00F3d\u017A", true),
            "\u2591\u00E9\n\u263A\u2190[2J?\u0141\u00F3d\u017A");
  EXPECT_EQ(WithControlGlyphs("a\nb", false), "a\u25D9b");
}

// A fault in the save itself is not followed by a second try.
TEST_F(ProgramTest, FatalErrorOfTheSaveItselfIsNotSavedAgain) {
  EXPECT_EQ(RunUntil(1.5), -1);
  s.SaveFailed = true;  // as WriteSettings leaves it when it throws
  s.ScanDelay = 7;
  EXPECT_EQ(RunWithExits(s, [](ProgramState&) { throw ProgramError{61, "RCVDESK.CFG", 28}; }), 1);
  EXPECT_EQ(ReadFile("RCVDESK.CFG"), kDefaultSettings);
  EXPECT_EQ(s.LastWords, "Program error # 61 \nRCVDESK.CFG: Disk full\n");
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
  EXPECT_EQ(s.LastWords, "RCVDESK.CFG: Path not found\n");
  EXPECT_EQ(io.serial_opens, 0);
}

// Something that stands under the settings file's name but cannot be read
// is reported with the reason, and never replaced by the defaults: Esc says
// so and asks, as for a failed save, and Y leaves it as it was.
struct UnreadCase {
  const char* name;
  void (*make)();  // puts it in place of RCVDESK.CFG
  const char* reason;
  bool needs_a_user;  // root reads any file
};

void PrintTo(const UnreadCase& c, std::ostream* os) { *os << c.name; }

class UnreadSettingsTest : public ProgramTest, public ::testing::WithParamInterface<UnreadCase> {
 protected:
  void SetUp() override {
    if (GetParam().needs_a_user && geteuid() == 0) GTEST_SKIP() << "root reads any file";
    GetParam().make();
  }

  // What stands under the name: its kind and permissions.
  static std::string Kept() {
    const auto status = std::filesystem::symlink_status("RCVDESK.CFG");
    return std::to_string(static_cast<int>(status.type())) + " " +
           std::to_string(static_cast<int>(status.permissions()));
  }
};

TEST_P(UnreadSettingsTest, ReportedWithTheReason) {
  io.stop_time = 5.0;
  EXPECT_THROW(RunProgram(s), VirtualIdle);  // the message waits for a key
  EXPECT_EQ(io.screen.Row(1), PadRight(std::string("RCVDESK.CFG: ") + GetParam().reason, 80));
  EXPECT_EQ(io.screen.Row(3), PadRight("Press any key to continue...", 80));
  EXPECT_EQ(io.screen.Text().find("no good"), std::string::npos);
}

TEST_P(UnreadSettingsTest, NeverReplacedEscAsksAndYLeaves) {
  const std::string kept = Kept();
  io.KeyAt(1.0, "k");  // answers the message; the run starts from the defaults
  io.KeyAt(3.0, "\x1B");
  io.KeyAt(4.5, "n");
  EXPECT_EQ(RunUntil(4.0), -1);  // the question waits for its key
  EXPECT_NE(
      io.screen.Row(17).find("RCVDESK.CFG could not be read: not saved.  Leave anyway (Y/N)? "),
      std::string::npos)
      << io.screen.Row(17);
  io.KeyAt(6.0, "\x1B");
  io.KeyAt(7.0, "y");
  EXPECT_EQ(LoopUntil(8.0), 1);
  EXPECT_EQ(s.LastWords,
            std::string("RCVDESK.CFG could not be read (") + GetParam().reason + "): not saved\n");
  EXPECT_EQ(Kept(), kept);
}

// Ctrl-C and a fatal error do not save over it either.
TEST_F(ProgramTest, UnreadSettingsFileIsKeptByAQuitAndByAFatalError) {
  std::filesystem::create_directory("RCVDESK.CFG");
  io.KeyAt(1.0, "k");
  io.KeyAt(3.0, "\x03");
  EXPECT_EQ(RunUntil(5.0), 1);
  EXPECT_EQ(s.LastWords, "RCVDESK.CFG could not be read (Is a directory): not saved\n");
  EXPECT_TRUE(std::filesystem::is_directory("RCVDESK.CFG"));
  EXPECT_EQ(FatalError(s, ProgramError{53, "RCVDESK.DB"}), 1);
  EXPECT_NE(s.LastWords.find("RCVDESK.CFG could not be read (Is a directory): not saved\n"),
            std::string::npos)
      << s.LastWords;
  EXPECT_TRUE(std::filesystem::is_directory("RCVDESK.CFG"));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, UnreadSettingsTest,
    ::testing::Values(
        UnreadCase{"Directory", [] { std::filesystem::create_directory("RCVDESK.CFG"); },
                   "Is a directory", false},
        UnreadCase{"LinkToItself",
                   [] { std::filesystem::create_symlink("RCVDESK.CFG", "RCVDESK.CFG"); },
                   "Too many levels of symbolic links", false},
        UnreadCase{"NoPermission",
                   [] {
                     WriteFile("RCVDESK.CFG", "2\r\n9600\r\n");
                     chmod("RCVDESK.CFG", 0);
                   },
                   "Permission denied", true}),
    [](const auto& c) { return std::string(c.param.name); });

// A link to a file not made yet is followed: the first start makes it.
TEST_F(ProgramTest, LinkToASettingsFileNotYetMadeIsFollowed) {
  std::filesystem::create_directory("keep");
  std::filesystem::create_symlink("keep/desk.cfg", "RCVDESK.CFG");
  EXPECT_EQ(RunUntil(1.5), -1);
  EXPECT_TRUE(std::filesystem::is_symlink("RCVDESK.CFG"));
  EXPECT_EQ(ReadFile("keep/desk.cfg"), kDefaultSettings);
  EXPECT_TRUE(s.SettingsUnread.empty());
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

// The program's own run reports every failure; an exception's text is named
// for the bug report, on one line of the terminal.
TEST_F(ProgramTest, FailuresOutsideTheErrorTableEndTheProgramReported) {
  EXPECT_EQ(RunWithFaultReport(s, [](ProgramState&) { throw std::bad_alloc(); }), 1);
  EXPECT_EQ(s.LastWords, "Out of memory\n");
  s.ErrorHandlerInForce = true;
  struct Case {
    void (*body)(ProgramState&);
    std::string words;
  };
  const Case cases[] = {
      {[](ProgramState&) { throw std::length_error("vector::reserve"); },
       "Program error # 5 \nIllegal function call (vector::reserve)\n"},
      {[](ProgramState&) { throw std::out_of_range("line\none\tcut"); },
       "Program error # 5 \nIllegal function call (line one cut)\n"},
      {[](ProgramState&) { throw std::runtime_error(std::string(300, 'x')); },
       "Program error # 5 \nIllegal function call (" + std::string(160, 'x') + ")\n"},
      {[](ProgramState&) { throw std::runtime_error("Z\xC3\xBCrich \xD0\x9C"); },
       "Program error # 5 \nIllegal function call (Z\u00FCrich \u041C)\n"},
      {[](ProgramState&) { throw std::runtime_error("Z\x81rich"); },  // not UTF-8
       "Program error # 5 \nIllegal function call (Z\u00FCrich)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    EXPECT_EQ(RunWithFaultReport(s, c.body), 1);
    EXPECT_EQ(s.LastWords, c.words);
  }
}

// Only the program's own errors end in its reports; anything else passes
// through, so that a fuzzer running a command sees it as the crash it is.
TEST_F(ProgramTest, ExceptionsThatAreNoProgramErrorPassThroughTheExits) {
  EXPECT_THROW(RunWithExits(s, [](ProgramState&) { throw std::length_error("x"); }),
               std::length_error);
  EXPECT_THROW(RunWithExits(s, [](ProgramState&) { throw std::bad_alloc(); }), std::bad_alloc);
  EXPECT_EQ(s.LastWords, "");
  EXPECT_EQ(RunWithExits(s, [](ProgramState&) { throw ProgramError{61}; }), 1);
  EXPECT_EQ(s.LastWords, "Disk full\n");
}

}  // namespace
}  // namespace rcv::test
