// The settings file: its exact layout, the round trip of the whole saved
// state, damaged files, and a write that fails without harming the old file.
#include "core/settings_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <optional>

#include "core/program_state.h"
#include "desk/startup.h"
#include "scratch_dir.h"
#include "virtual_platform.h"

namespace rcv::test {
namespace {

constexpr char kDefaultSettings[] =
    "1\r\n1200\r\n1\r\nRCVDESK.DB\r\nEDLIN\r\n0145.010000\r\n0148.000000\r\n"
    "0144.000000\r\n0001.0\r\n01\r\n\r\n 1 \r\n";

// A header whose every line differs from the defaults.
constexpr char kHeader[] =
    "2\r\n9600\r\n3\r\nMY.DB\r\nvi\r\n0430.000000\r\n0150.000000\r\n"
    "0140.000000\r\n0012.5\r\n42\r\n2\r\n 300000 \r\n";

// ASCII text padded to 80 columns; `columns` for text of other characters.
std::string Pad80(const std::string& text, std::size_t columns = 0) {
  return text + std::string(80 - (columns != 0 ? columns : text.size()), ' ');
}

// The three lines of a channel record, as the file holds them.
std::string Record(const std::string& number_and_freq, const std::string& mode,
                   const std::string& description) {
  return number_and_freq + "\r\n" + mode + "\r\n" + Pad80(description) + "\r\n";
}

ChannelRecord Channel(const std::string& freq, const std::string& mode,
                      const std::string& description) {
  return ChannelRecord{freq, mode, Pad80(description)};
}

bool SameChannel(const ChannelRecord& a, const ChannelRecord& b) {
  return a.Freq == b.Freq && a.Mode == b.Mode && a.Description == b.Description;
}

// Every entry below the current directory with its contents, to show that
// a failed write changed nothing and left nothing behind.
std::map<std::string, std::string> DirectorySnapshot() {
  std::map<std::string, std::string> entries;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(".", ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().string();
    entries[name] = it->is_directory() ? "<directory>" : ReadFile(name);
  }
  return entries;
}

class SettingsFileTest : public ::testing::Test {
 protected:
  // Reads the file into a fresh state, with a key ready for the bad-file
  // message; returns whether the message was shown (the key was taken).
  bool ReadInto(ProgramState& state) {
    io.Type(" ");
    const bool damaged = !ReadSettings(state);
    if (damaged) ReportBadSettingsFile(state);
    const bool shown = io.KeysWaiting() == 0;
    EXPECT_EQ(shown, damaged);
    while (!io.ReadKey().empty()) {
    }
    return shown;
  }

  ScratchDir dir;
  VirtualPlatform io;
  ProgramState s{io};
};

TEST_F(SettingsFileTest, FirstStartFileHoldsTheDefaultsAndReadsBackQuietly) {
  WriteSettings(s);
  EXPECT_EQ(ReadFile("RCVDESK.CFG"), kDefaultSettings);

  ProgramState t(io);
  t.ComPort = "changed";
  t.ScanDelay = 77;
  EXPECT_FALSE(ReadInto(t));
  EXPECT_EQ(t.ComPort, "1");
  EXPECT_EQ(t.Channel, "01");
  EXPECT_EQ(t.ScanDelay, 1);
  EXPECT_EQ(io.screen.Row(1), std::string(80, ' '));
}

TEST_F(SettingsFileTest, RichStateWritesItsRecordsAndReadsBackWhole) {
  const std::int32_t delays[] = {524288, -5, std::numeric_limits<std::int32_t>::min()};
  const std::string delay_lines[] = {" 524288 ", "-5 ", "-2147483648 "};
  // Commas, quotes, letters beyond ASCII, a lone line feed (23 columns);
  // and a carriage return where a line end could swallow it.
  const std::string odd = "Tower, \"north\" \u00E9\u00B5\u00A0\u2591\nend";
  const std::string carriage = std::string(79, 'x') + "\r";
  for (std::size_t i = 0; i < std::size(delays); ++i) {
    SCOPED_TRACE(delays[i]);
    ProgramState w(io);
    w.ComPort = "2";
    w.BaudRate = "9600";
    w.LptNumber = "3";
    w.DatabaseName = " C:\\RADIO\\A, \"B\".DB ";  // kept whole, blanks included
    w.EditorName = "vi -n \u0398";
    w.Frequency = "0433.920000";
    w.UpperLimit = "1999.999999";
    w.LowerLimit = "0025.000000";
    w.Increment = "0012.5";
    w.Channel = "42";
    w.Mode = "";  // line 11 empty: later lines must stay in place
    w.ScanDelay = delays[i];
    w.ChannelTable[0] = Channel("0100.000000", "1", "never saved");
    w.ChannelTable[7] = {"0433.920000", "3", Pad80(odd, 23)};
    w.ChannelTable[8] = Channel("0145.000000", "2", carriage);
    w.ChannelTable[42] = Channel(kNoFrequency, "1", "no frequency");
    w.ChannelTable[99] = Channel("1999.000000", "0", "last, \"channel\"   ");
    w.ChannelTable[50] = Channel(" 123.000000", "1", "begins with a blank: empty");

    WriteFile("RCVDESK.CFG", "old");
    ASSERT_EQ(chmod("RCVDESK.CFG", 0640), 0);
    WriteSettings(w);

    const std::string file = ReadFile("RCVDESK.CFG");
    const std::string header =
        "2\r\n9600\r\n3\r\n C:\\RADIO\\A, \"B\".DB \r\nvi -n \xCE\x98\r\n0433.920000\r\n"
        "1999.999999\r\n0025.000000\r\n0012.5\r\n42\r\n\r\n" +
        delay_lines[i] + "\r\n";
    // UTF-8; the padding counts columns.
    const std::string odd_utf8 = "Tower, \"north\" \xC3\xA9\xC2\xB5\xC2\xA0\xE2\x96\x91\nend";
    EXPECT_EQ(file, header + " 7 0433.920000\r\n3\r\n" + odd_utf8 + std::string(80 - 23, ' ') +
                        "\r\n" + Record(" 8 0145.000000", "2", carriage) +
                        Record(" 42 ----.------", "1", "no frequency") +
                        Record(" 99 1999.000000", "0", "last, \"channel\""));
    struct stat info {};
    ASSERT_EQ(stat("RCVDESK.CFG", &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(DirectorySnapshot().size(), 1u);  // no temporary file left

    ProgramState r(io);
    EXPECT_FALSE(ReadInto(r));
    EXPECT_EQ(r.ComPort, w.ComPort);
    EXPECT_EQ(r.BaudRate, w.BaudRate);
    EXPECT_EQ(r.LptNumber, w.LptNumber);
    EXPECT_EQ(r.DatabaseName, w.DatabaseName);
    EXPECT_EQ(r.EditorName, w.EditorName);
    EXPECT_EQ(r.UpperLimit, w.UpperLimit);
    EXPECT_EQ(r.LowerLimit, w.LowerLimit);
    EXPECT_EQ(r.Increment, w.Increment);
    EXPECT_EQ(r.Channel, w.Channel);
    EXPECT_EQ(r.ScanDelay, w.ScanDelay);
    for (int n = 1; n <= 99; ++n) {
      const ChannelRecord expected = n == 50 ? ChannelRecord{} : w.ChannelTable[n];
      EXPECT_TRUE(SameChannel(r.ChannelTable[n], expected)) << "channel " << n;
    }
    EXPECT_TRUE(SameChannel(r.ChannelTable[0], ChannelRecord{}));
  }
}

TEST_F(SettingsFileTest, StoredFrequencyAndModeAreNeverTaken) {
  WriteFile("RCVDESK.CFG", kHeader);
  s.Frequency = "0145.010000";
  s.Mode = "";
  EXPECT_FALSE(ReadInto(s));
  EXPECT_EQ(s.Frequency, "0145.010000");
  EXPECT_EQ(s.Mode, "");
  EXPECT_EQ(s.UpperLimit, "0150.000000");  // the lines around them were read
  EXPECT_EQ(s.ScanDelay, 300000);
}

TEST_F(SettingsFileTest, FilesOfEitherKindAreReadAndUtf8IsWritten) {
  const std::string header_rest =
      "nano -w\r\n0145.010000\r\n0148.000000\r\n0144.000000\r\n0001.0\r\n01\r\n\r\n 1 \r\n";
  std::string e_acute_85;
  for (int i = 0; i < 85; ++i) e_acute_85 += "\xC3\xA9";
  // As a Linux editor leaves it: UTF-8, padded by columns or not at all, a
  // character code page 437 lacks, a line still in code page 437 from an
  // older file, and a description longer than 80 columns.
  WriteFile("RCVDESK.CFG", "1\r\n1200\r\n1\r\nFunk/Z\xC3\xBCrich.db\r\n" + header_rest +
                               " 1 0118.100000\r\nA\r\nZ\xC3\xBCrich Tower \xC2\xB0 \xC2\xBD" +
                               std::string(80 - 16, ' ') + "\r\n" +
                               " 2 0121.500000\r\nA\r\nSt. P\xC3\xB6lten \xE2\x82\xAC\r\n" +
                               " 3 0122.000000\r\nA\r\nM\x84laga \x01\x15\r\n" +
                               " 4 0123.000000\r\nA\r\n" + e_acute_85 + "\r\n");
  EXPECT_FALSE(ReadInto(s));
  EXPECT_EQ(s.DatabaseName, "Funk/Z\u00FCrich.db");
  EXPECT_EQ(s.ChannelTable[1].Description, Pad80("Z\u00FCrich Tower \u00B0 \u00BD", 16));
  EXPECT_EQ(s.ChannelTable[2].Description, Pad80("St. P\u00F6lten \u20AC", 12));
  // Control bytes stay control characters in a line of code page 437.
  EXPECT_EQ(s.ChannelTable[3].Description, Pad80("M\u00E4laga \x01\x15", 9));
  std::string e_acute_80;
  for (int i = 0; i < 80; ++i) e_acute_80 += "\xC3\xA9";
  EXPECT_EQ(s.ChannelTable[4].Description, e_acute_80);

  WriteSettings(s);
  EXPECT_EQ(ReadFile("RCVDESK.CFG"),
            "1\r\n1200\r\n1\r\nFunk/Z\xC3\xBCrich.db\r\n" + header_rest +
                " 1 0118.100000\r\nA\r\nZ\xC3\xBCrich Tower \xC2\xB0 \xC2\xBD" +
                std::string(80 - 16, ' ') + "\r\n" +
                " 2 0121.500000\r\nA\r\nSt. P\xC3\xB6lten \xE2\x82\xAC" +
                std::string(80 - 12, ' ') + "\r\n" +
                " 3 0122.000000\r\nA\r\nM\xC3\xA4laga \x01\x15" + std::string(80 - 9, ' ') +
                "\r\n" + " 4 0123.000000\r\nA\r\n" + e_acute_80 + "\r\n");

  ProgramState again(io);
  EXPECT_FALSE(ReadInto(again));
  EXPECT_EQ(again.DatabaseName, s.DatabaseName);
  for (int n = 1; n <= 4; ++n) {
    EXPECT_TRUE(SameChannel(again.ChannelTable[n], s.ChannelTable[n])) << "channel " << n;
  }
}

// Every character survives a save and the read after it: names and
// descriptions of any script, wide characters padded and cut by columns,
// letters and marks composed, and the characters code page 437 had only
// among its control bytes.
TEST_F(SettingsFileTest, EveryCharacterSurvivesTheRoundTrip) {
  const struct {
    int channel;
    std::string description;  // as held, normalised
    int columns;
    std::string line;  // as the file holds it
  } channels[] = {
      {1, "Łódź Tower Москва", 17, "Łódź Tower Москва" + std::string(63, ' ')},
      {2, "東京 Approach 📻", 16, "東京 Approach 📻" + std::string(64, ' ')},
      {3, "☺ § ¶ ↑ ↓ → ←", 13, "☺ § ¶ ↑ ↓ → ←" + std::string(67, ' ')},
      {4, "Ελληνικά, Čeština, Magyar ő", 27, "Ελληνικά, Čeština, Magyar ő" + std::string(53, ' ')},
  };
  s.DatabaseName = "/srv/radio/Москва.DB";
  s.EditorName = "/opt/редактор -n";
  for (const auto& c : channels) {
    s.ChannelTable[c.channel] = {"0118.100000", "A",
                                 c.description + std::string(80 - c.columns, ' ')};
  }
  std::string wide;
  for (int i = 0; i < 40; ++i) wide += "北";  // 80 columns exactly
  s.ChannelTable[5] = {"0118.500000", "A", wide};
  WriteSettings(s);

  const std::string file = ReadFile("RCVDESK.CFG");
  EXPECT_NE(file.find("\r\n/srv/radio/Москва.DB\r\n/opt/редактор -n\r\n"), std::string::npos);
  for (const auto& c : channels) EXPECT_NE(file.find("\r\n" + c.line + "\r\n"), std::string::npos);
  EXPECT_NE(file.find("\r\n" + wide + "\r\n"), std::string::npos);

  ProgramState again(io);
  EXPECT_FALSE(ReadInto(again));
  EXPECT_EQ(again.DatabaseName, s.DatabaseName);
  EXPECT_EQ(again.EditorName, s.EditorName);
  for (int n = 1; n <= 5; ++n) {
    EXPECT_TRUE(SameChannel(again.ChannelTable[n], s.ChannelTable[n])) << "channel " << n;
  }
}

// What an editor may leave: a byte-order mark before the first line, and
// letters written as letter and mark.  A file of ASCII alone is written
// back byte for byte.
TEST_F(SettingsFileTest, ByteOrderMarkSkippedMarksComposedAsciiUnchanged) {
  // The frequency and mode lines as the state to be written holds them.
  const std::string ascii =
      "2\r\n9600\r\n3\r\nMY.DB\r\nvi\r\n0145.010000\r\n0150.000000\r\n0140.000000\r\n"
      "0012.5\r\n42\r\n\r\n 300000 \r\n" +
      Record(" 7 0433.920000", "3", "Tower, \"north\"");
  WriteFile("RCVDESK.CFG", "\xEF\xBB\xBF" + ascii);
  EXPECT_FALSE(ReadInto(s));
  EXPECT_EQ(s.ComPort, "2");
  WriteSettings(s);
  EXPECT_EQ(ReadFile("RCVDESK.CFG"), ascii);
  // A mark written twice is no part of the COM port either.
  WriteFile("RCVDESK.CFG", "\xEF\xBB\xBF\xEF\xBB\xBF" + ascii);
  EXPECT_FALSE(ReadInto(s));
  EXPECT_EQ(s.ComPort, "2");
  WriteSettings(s);
  EXPECT_EQ(ReadFile("RCVDESK.CFG"), ascii);

  WriteFile("RCVDESK.CFG", std::string(kHeader) +
                               " 7 0433.920000\r\n3\r\nL\xC3\xB3"
                               "dz\xCC\x81\r\n");
  EXPECT_FALSE(ReadInto(s));
  EXPECT_EQ(s.ChannelTable[7].Description, Pad80("L\u00F3d\u017A", 4));
}

// Files that WriteSettings never writes: damaged ones, and hand-edited ones
// that are still fine.  Channel 3 is in use before every read.
TEST_F(SettingsFileTest, DamagedAndHandEditedFiles) {
  const std::string five = Record(" 5 0145.500000", "1", "Five");
  const std::string eight = Record(" 8 0148.000000", "2", "Eight");
  struct Case {
    const char* name;
    std::optional<std::string> file;
    bool message;
    std::function<void(const ProgramState&)> check;
  };
  auto header_taken = [](const ProgramState& r) {
    EXPECT_EQ(r.ComPort, "2");
    EXPECT_EQ(r.EditorName, "vi");
    EXPECT_EQ(r.Channel, "42");
  };
  auto only = [](std::map<int, std::string> freqs) {
    return [freqs](const ProgramState& r) {
      for (int n = 0; n <= 99; ++n) {
        const auto it = freqs.find(n);
        EXPECT_EQ(r.ChannelTable[n].Freq, it == freqs.end() ? std::string(11, ' ') : it->second)
            << "channel " << n;
      }
    };
  };
  const Case cases[] = {
      {"no file", std::nullopt, true,
       [](const ProgramState& r) {
         EXPECT_EQ(r.ComPort, "1");
         EXPECT_EQ(r.ChannelTable[3].Freq, "0433.000000");
       }},
      {"only five lines", "2\r\n9600\r\n3\r\nMY.DB\r\nvi\r\n", true,
       [](const ProgramState& r) {
         EXPECT_EQ(r.ComPort, "2");
         EXPECT_EQ(r.BaudRate, "9600");
         EXPECT_EQ(r.LptNumber, "3");
         EXPECT_EQ(r.DatabaseName, "MY.DB");
         EXPECT_EQ(r.EditorName, "vi");
         EXPECT_EQ(r.UpperLimit, "0148.000000");
         EXPECT_EQ(r.LowerLimit, "0144.000000");
         EXPECT_EQ(r.Increment, "0001.0");
         EXPECT_EQ(r.Channel, "01");
         EXPECT_EQ(r.ScanDelay, 1);
       }},
      {"line 12 too large",
       "2\r\n9600\r\n3\r\nMY.DB\r\nvi\r\n0430.000000\r\n0150.000000\r\n"
       "0140.000000\r\n0012.5\r\n42\r\n2\r\n 2147483648 \r\n" +
           five,
       true,
       [&](const ProgramState& r) {
         header_taken(r);
         EXPECT_EQ(r.ScanDelay, 1);
         EXPECT_EQ(r.ChannelTable[5].Freq, std::string(11, ' '));
       }},
      {"line 12 too small",
       "2\r\n9600\r\n3\r\nMY.DB\r\nvi\r\n0430.000000\r\n0150.000000\r\n"
       "0140.000000\r\n0012.5\r\n42\r\n2\r\n-2147483649 \r\n",
       true, [](const ProgramState& r) { EXPECT_EQ(r.ScanDelay, 1); }},
      {"record cut short", kHeader + five + " 7 0433.920000\r\n3\r\n", true,
       [&](const ProgramState& r) {
         header_taken(r);
         EXPECT_EQ(r.ScanDelay, 300000);
         only({{5, "0145.500000"}})(r);
       }},
      {"number too large for 16 bits", kHeader + five + Record(" 32768 0433.920000", "1", "x"),
       true, only({{5, "0145.500000"}})},
      {"number 0 stops", kHeader + five + " 0 \r\n" + eight, false, only({{5, "0145.500000"}})},
      {"numbers outside the table are skipped",
       kHeader + Record(" 100 0433.920000", "1", "A") + Record("-3 0434.000000", "1", "B") +
           Record(" 32767 0435.000000", "1", "C") + Record("-32768 0436.000000", "1", "D") + eight,
       false, only({{8, "0148.000000"}})},
      {"a duplicate takes the last record", kHeader + five + Record(" 5 0155.000000", "0", "Again"),
       false,
       [](const ProgramState& r) {
         EXPECT_TRUE(SameChannel(r.ChannelTable[5], Channel("0155.000000", "0", "Again")));
       }},
      {"line feeds only, empty lines between records",
       "2\n9600\n3\nMY.DB\nvi\n0430.000000\n 0150.000000 \n0140.000000\n0012.5\n42\n\n"
       "300000\n\n 5 0145.5\n\nFive\n  \n\n 8    0148.000000\n2\n" +
           Pad80("Eight") + "\n",
       false,
       [&](const ProgramState& r) {
         header_taken(r);
         EXPECT_EQ(r.UpperLimit, "0150.000000");
         EXPECT_EQ(r.ScanDelay, 300000);
         EXPECT_TRUE(SameChannel(r.ChannelTable[5], Channel("0145.5     ", " ", "Five")));
         EXPECT_TRUE(SameChannel(r.ChannelTable[8], Channel("0148.000000", "2", "Eight")));
         only({{5, "0145.5     "}, {8, "0148.000000"}})(r);
       }},
      {"last line without a line end", kHeader + five + " 8 0148.000000\r\n2\r\nEight", false,
       [](const ProgramState& r) {
         EXPECT_TRUE(SameChannel(r.ChannelTable[8], Channel("0148.000000", "2", "Eight")));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove("RCVDESK.CFG");
    if (c.file) WriteFile("RCVDESK.CFG", *c.file);
    io.ClearScreen();
    ProgramState r(io);
    r.ChannelTable[3] = Channel("0433.000000", "1", "in use before");
    EXPECT_EQ(ReadInto(r), c.message);
    if (c.message) {
      EXPECT_EQ(io.screen.Row(1),
                Pad80("File named 'RCVDESK.CFG' is no good.  You may wish to delete it so"));
      EXPECT_EQ(io.screen.Row(2), Pad80("that it can be recreated properly."));
      EXPECT_EQ(io.screen.Row(3), Pad80("Press any key to continue..."));
      EXPECT_EQ(io.CursorRow(), 4);
      EXPECT_EQ(io.CursorColumn(), 1);
    } else {
      EXPECT_EQ(io.screen.Row(1), std::string(80, ' '));
    }
    c.check(r);
  }
}

// Only a regular file is read: a device would never end, a FIFO may block.
TEST_F(SettingsFileTest, SettingsThatAreNoRegularFileAreReportedNotRead) {
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  for (const char* target : {"/dev/zero", "fifo", "."}) {
    SCOPED_TRACE(target);
    std::filesystem::remove("RCVDESK.CFG");
    std::filesystem::create_symlink(target, "RCVDESK.CFG");
    ProgramState r(io);
    EXPECT_TRUE(ReadInto(r));
    EXPECT_EQ(r.BaudRate, ProgramState(io).BaudRate);  // the defaults stand
  }
}

TEST_F(SettingsFileTest, BadFileMessageStartsAtTheCursor) {
  io.MoveCursor(20, 1);
  EXPECT_TRUE(ReadInto(s));
  EXPECT_EQ(io.screen.Cells(20, 1, 12), "File named '");
  EXPECT_EQ(io.screen.Cells(22, 1, 28), "Press any key to continue...");
  EXPECT_EQ(io.CursorRow(), 23);
}

// A write that fails leaves the directory exactly as it was: the old file
// whole, no temporary file.
class FailedWriteTest : public SettingsFileTest {
 protected:
  // The error number WriteSettings failed with, or 0 when it did not fail.
  int FailedWriteNumber() {
    s.ChannelTable[12] = Channel("0433.920000", "3", "makes the file longer");
    try {
      WriteSettings(s);
    } catch (const ProgramError& error) {
      return error.number;
    }
    return 0;
  }
};

// The file size limit stops the write of the new file halfway.
TEST_F(FailedWriteTest, DiskFullWhileWriting) {
  const std::string old = kHeader + Record(" 5 0145.500000", "1", "Five");
  WriteFile("RCVDESK.CFG", old);
  const auto before = DirectorySnapshot();
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 64;
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const int number = FailedWriteNumber();
  setrlimit(RLIMIT_FSIZE, &saved);  // before anything else writes a file
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(number, 61);
  EXPECT_EQ(DirectorySnapshot(), before);
  EXPECT_EQ(ReadFile("RCVDESK.CFG"), old);
}

// The new file is complete, but it cannot take the settings file's name.
TEST_F(FailedWriteTest, NameTakenByADirectory) {
  std::filesystem::create_directory("RCVDESK.CFG");
  WriteFile("RCVDESK.CFG/keep", "kept");
  const auto before = DirectorySnapshot();
  EXPECT_EQ(FailedWriteNumber(), 75);
  EXPECT_EQ(DirectorySnapshot(), before);
}

// The temporary file cannot even be created.
TEST_F(FailedWriteTest, CurrentDirectoryRemoved) {
  std::filesystem::create_directory("gone");
  std::filesystem::current_path("gone");
  ASSERT_EQ(rmdir("../gone"), 0);
  EXPECT_EQ(FailedWriteNumber(), 76);
  std::filesystem::current_path(dir.path());
  EXPECT_TRUE(DirectorySnapshot().empty());
}

}  // namespace
}  // namespace rcv::test
