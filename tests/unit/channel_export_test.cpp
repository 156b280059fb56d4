// The channels of RCVDESK.CFG as CHIRP CSV: the columns of each row, the
// mode table, the Skip column from RCVDESK.SKP, settings files that cannot
// be exported, and the way back through --import into the database.
#include "lists/channel_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/events.h"
#include "core/lockouts.h"
#include "core/settings_file.h"
#include "database/database_search.h"
#include "library/frequency_text.h"
#include "lists/chirp_csv.h"
#include "lists/csv_records.h"
#include "lists/list_entry.h"
#include "lists/list_import.h"
#include "platform/detached_platform.h"
#include "scratch_dir.h"
#include "virtual_platform.h"

namespace rcv::test {
namespace {

// Pads a description to the 80 columns of a channel record. The text must be at most 80 bytes; the
// 80-x description of channel 13 below gets no padding.
std::string Pad80(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

// The rows of a CSV text as column name to field, after checking that every
// row has exactly the header's columns.
std::vector<std::map<std::string, std::string>> Rows(const std::string& csv) {
  // The first record is the header; every later record is compared against its length.
  CsvRecords records(csv);
  std::vector<std::string> header;
  EXPECT_TRUE(records.Next(header));
  std::vector<std::map<std::string, std::string>> rows;
  std::vector<std::string> fields;
  while (records.Next(fields)) {
    EXPECT_EQ(fields.size(), header.size()) << "row on line " << records.line();
    std::map<std::string, std::string> row;
    // Bounded by both sizes, so a short row maps only the columns it has. Any missing column then
    // reads as "" through operator[] in the tests.
    for (std::size_t i = 0; i < header.size() && i < fields.size(); ++i) row[header[i]] = fields[i];
    rows.push_back(row);
  }
  // An empty problem means the CSV parsed to its end without a malformed record.
  EXPECT_EQ(records.problem(), "");
  return rows;
}

// Every entry below the current directory with its contents.
std::map<std::string, std::string> DirectorySnapshot() {
  // Directories are marked "<directory>" rather than skipped. Creating or removing one, as the
  // bad-settings cases do, therefore changes the snapshot just as a file change would.
  std::map<std::string, std::string> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(".")) {
    const std::string name = entry.path().string();
    entries[name] = entry.is_directory() ? "<directory>" : ReadFile(name);
  }
  return entries;
}

// Members are built in declaration order. The scratch directory comes first, and `s` is built
// after `io` because ProgramState is constructed from that platform.
class ChannelExportTest : public ::testing::Test {
 protected:
  void SetChannel(int n, const std::string& freq, const std::string& mode,
                  const std::string& description) {
    s.ChannelTable[n] = ChannelRecord{freq, mode, Pad80(description)};
  }

  struct Exported {
    int status;
    std::string out;
    std::string err;
  };
  // Runs the export as the command line would, collecting standard output, error text and exit
  // status.
  Exported Export() {
    Exported result;
    result.status = ExportChannels(result.out, result.err);
    return result;
  }

  ScratchDir dir;
  VirtualPlatform io;
  ProgramState s{io};
};

TEST(ChirpModeTest, ChannelModesGoOutAsChirpModesAndComeBack) {
  const std::pair<const char*, const char*> table[] = {
      {"1", "AM"},  {"A", "AM"},  {"2", "WFM"},  {"M", "WFM"},  {"3", "FM"},   {"N", "FM"},
      {"4", "USB"}, {"S", "USB"}, {"-", "Auto"}, {"?", "Auto"}, {" ", "Auto"}, {"", "Auto"},
  };
  // Digit and letter codes of one mode share a CHIRP mode. "-", "?", a blank and the empty code
  // all become Auto.
  for (const auto& [code, chirp] : table) {
    EXPECT_EQ(ChirpModeOfCode(code), chirp) << code;
    const std::string back = LetterOfChirpMode(ChirpModeOfCode(code));
    // The four modes come back as the same mode; no mode as no letter.
    if (std::string(chirp) == "Auto") {
      EXPECT_EQ(back, "") << code;
    } else {
      // The letter that comes back may differ from a digit code, for example "1" against "A". The
      // check therefore compares mode names, not codes.
      EXPECT_EQ(ModeName(back), ModeName(code)) << code;
    }
  }
}

TEST_F(ChannelExportTest, OneRowForEachChannelWithAFrequency) {
  SetChannel(7, "0433.920000", "N", "Remote keys");
  SetChannel(12, "----.------", "-", "Cleared");
  SetChannel(42, "1296.000000", "4", "  Moonbounce, \"EME\"  ");
  SetChannel(99, "0025.000000", "?", "");
  // Lock set {42, 12, 50}: 42 gets S, 12 is locked but cleared so it has no row, and 50 has no
  // channel at all. Channel 12's dashes drop it, leaving rows 7, 42 and 99.
  const std::string csv = ChannelsAsChirpCsv(s.ChannelTable, {42, 12, 50});

  EXPECT_EQ(csv.substr(0, csv.find("\r\n")), kChirpHeader);
  // Four line ends: the header plus three rows, each ended by CR LF, as the matching count of CRs
  // confirms.
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 4);
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\r'), 4);
  const auto rows = Rows(csv);
  ASSERT_EQ(rows.size(), 3u);
  // Columns the receiver has no counterpart for carry the same fixed values on every row.
  const std::map<std::string, std::string> neutral = {
      {"Duplex", ""},         {"Offset", "0.000000"}, {"Tone", ""},
      {"rToneFreq", "88.5"},  {"cToneFreq", "88.5"},  {"DtcsCode", "023"},
      {"DtcsPolarity", "NN"}, {"RxDtcsCode", "023"},  {"CrossMode", "Tone->Tone"},
      {"TStep", "5.00"},      {"Power", "50W"},       {"Comment", ""},
      {"URCALL", ""},         {"RPT1CALL", ""},       {"RPT2CALL", ""},
      {"DVCODE", ""},
  };
  struct Expected {
    const char* location;
    const char* name;
    const char* frequency;
    const char* mode;
    const char* skip;
  };
  // Leading zeros of the frequency are dropped (0433.920000 becomes 433.920000). Blanks around a
  // name are trimmed while its comma and quotes survive the CSV quoting.
  const Expected expected[] = {
      {"7", "Remote keys", "433.920000", "FM", ""},
      {"42", "Moonbounce, \"EME\"", "1296.000000", "USB", "S"},
      {"99", "", "25.000000", "Auto", ""},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    auto row = rows[i];
    EXPECT_EQ(row["Location"], expected[i].location);
    EXPECT_EQ(row["Name"], expected[i].name) << expected[i].location;
    EXPECT_EQ(row["Frequency"], expected[i].frequency) << expected[i].location;
    EXPECT_EQ(row["Mode"], expected[i].mode) << expected[i].location;
    EXPECT_EQ(row["Skip"], expected[i].skip) << expected[i].location;
    for (const auto& [column, value] : neutral) {
      EXPECT_EQ(row[column], value) << expected[i].location << " " << column;
    }
  }
}

TEST_F(ChannelExportTest, TheSettingsFileIsReadAndLeftAsItWas) {
  SetChannel(3, "0145.500000", "M", "Calling");
  SetChannel(9, "0145.600000", "N", "Repeater");
  SetChannel(42, "0118.100000", "A", "Tower");
  WriteSettings(s);
  // Channel locks with comments, CR LF and LF; a frequency lock and lines
  // that name no channel lock nothing here.
  WriteFile("RCVDESK.SKP", "CH03 beacon on the input\r\n0145.600000\r\nch42\tsplatter\nCHxx\n");
  const auto before = DirectorySnapshot();

  const Exported result = Export();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  const auto rows = Rows(result.out);
  ASSERT_EQ(rows.size(), 3u);
  std::vector<std::string> seen;
  for (auto row : rows) seen.push_back(row["Location"] + " " + row["Name"] + " " + row["Skip"]);
  EXPECT_EQ(seen, (std::vector<std::string>{"3 Calling S", "9 Repeater ", "42 Tower S"}));
  // An unchanged snapshot shows the export only read RCVDESK.CFG and RCVDESK.SKP and wrote no
  // file.
  EXPECT_EQ(DirectorySnapshot(), before);
}

TEST(LockedChannelsTest, ChannelLocksOnly) {
  // Accepted: CH01, CH99 with a note, ch42 with a tab note, the single-digit CH7 and CH08 without
  // a final line feed. Rejected: CH00 and CH100 as out of range, the leading blank of " CH05", and
  // the signed or trailing-letter forms.
  EXPECT_EQ(LockedChannels(ParseLockOuts("CH01\nCH99 x\r\nCH00\nCH100\n0145.500000\n CH05\n"
                                         "ch42\tnote\nCH7\nCH-1\nCH1x\nCHANNEL\nCH08")),
            (std::set<int>{1, 7, 8, 42, 99}));
  EXPECT_EQ(LockedChannels(ParseLockOuts("")), std::set<int>{});
}

TEST_F(ChannelExportTest, SettingsThatCannotBeExportedGiveOneLineAndNothingElse) {
  struct BadCase {
    const char* name;
    std::function<void()> make;
    const char* reason;
  };
  const BadCase cases[] = {
      {"no settings file", [] {}, "No such file or directory"},
      {"a damaged file (five lines)",
       [] { WriteFile(kSettingsFileName, "1\r\n1200\r\n1\r\nRCVDESK.DB\r\nEDLIN\r\n"); },
       "damaged"},
      {"a record cut short",
       [this] {
         SetChannel(5, "0145.500000", "M", "Calling");
         WriteSettings(s);
         const std::string whole = ReadFile(kSettingsFileName);
         // Dropping the last 90 bytes leaves a partial channel record, which must be reported as
         // damaged rather than read short.
         WriteFile(kSettingsFileName, whole.substr(0, whole.size() - 90));
       },
       "damaged"},
      {"a directory", [] { std::filesystem::create_directory(kSettingsFileName); }, "directory"},
  };
  for (const BadCase& c : cases) {
    // Clears whatever the previous case left, file or directory, so each case starts without a
    // settings file.
    std::filesystem::remove_all(kSettingsFileName);
    c.make();
    const auto before = DirectorySnapshot();
    const Exported result = Export();
    EXPECT_EQ(result.status, 1) << c.name;
    EXPECT_EQ(result.out, "") << c.name;
    // rfind at position 0 tests for a prefix: the message must begin with the program and file
    // name.
    EXPECT_EQ(result.err.rfind("rcvdesk: RCVDESK.CFG: ", 0), 0u) << c.name << ": " << result.err;
    EXPECT_NE(result.err.find(c.reason), std::string::npos) << c.name << ": " << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << c.name;
    EXPECT_EQ(DirectorySnapshot(), before) << c.name;
  }
}

TEST_F(ChannelExportTest, ALockOutFileThatCannotBeReadIsReportedAndTheChannelsStillGo) {
  SetChannel(3, "0145.500000", "M", "Calling");
  WriteSettings(s);
  // A directory in place of the lock file makes it unreadable. The export then warns once, still
  // succeeds, and leaves every Skip empty.
  std::filesystem::create_directory("RCVDESK.SKP");
  const Exported result = Export();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err.rfind("rcvdesk: RCVDESK.SKP: ", 0), 0u) << result.err;
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1);
  const auto rows = Rows(result.out);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].at("Skip"), "");
}

TEST_F(ChannelExportTest, ExportThenImportGivesTheSameFrequenciesModesAndDescriptions) {
  SetChannel(1, "0025.000000", "1", "Lowest, AM");
  SetChannel(2, "0145.500000", "2", "Calling \"simplex\"");
  // Byte 0x81 is a code page 437 character. The round trip must bring the same description back
  // through CSV and import.
  SetChannel(3, "0145.012500", "3", "Z\x81rich Tower");  // code page 437
  SetChannel(4, "1296.000000", "4", "Moonbounce - EME");
  SetChannel(10, "0118.100000", "A", "# not a comment");
  SetChannel(11, "0156.800000", "M", "");
  SetChannel(12, "0446.006250", "N", "  PMR 1  ");
  SetChannel(13, "1999.999999", "S", std::string(80, 'x'));
  SetChannel(20, "----.------", "-", "Cleared, not exported");
  WriteSettings(s);

  const Exported exported = Export();
  ASSERT_EQ(exported.status, 0) << exported.err;
  WriteFile("channels.csv", exported.out);
  std::string lines;
  std::string err;
  ASSERT_EQ(ImportList("channels.csv", lines, err), 0) << err;
  EXPECT_EQ(err, "");
  WriteFile("RCVDESK.DB", lines);

  // The database reads the lines back as it does for G.
  std::vector<int> channels = {1, 2, 3, 4, 10, 11, 12, 13};
  std::size_t at = 0;
  const std::string problem = SearchDatabase("RCVDESK.DB", {}, [&](const DatabaseEntry& entry) {
    EXPECT_LT(at, channels.size());
    // Stops the search once more entries arrive than expected, after the check above has already
    // failed.
    if (at >= channels.size()) return false;
    const ChannelRecord& channel = s.ChannelTable[channels[at++]];
    // Both sides are compared in whole hertz, so floating-point error in mhz cannot fail the test;
    // 145.0125 MHz rounds to 145012500.
    EXPECT_EQ(std::llround(entry.mhz * 1e6), HzFromText(channel.Freq, 1e6)) << channel.Freq;
    EXPECT_EQ(ModeName(entry.mode), ModeName(channel.Mode)) << channel.Freq;
    // The database keeps descriptions without their padding, so the record's text is trimmed
    // before comparing.
    EXPECT_EQ(std::string(entry.description), std::string(TrimBlanks(channel.Description)))
        << channel.Freq;
    return true;
  });
  EXPECT_EQ(problem, "");
  // Every exported channel came back, none missing.
  EXPECT_EQ(at, channels.size());
}

// The export's platform has nothing attached: reading and writing the state
// touch nothing, and a wait, which could never end, fails at once instead of
// spinning.
TEST(DetachedPlatformTest, AWaitFailsInsteadOfSpinning) {
  DetachedPlatform nothing;
  ProgramState s(nothing);
  // With no keyboard, a non-waiting read just finds no key, while anything that would wait throws
  // logic_error.
  EXPECT_EQ(ReadKeyNoWait(s), "");
  EXPECT_THROW(ReadKeyWaiting(s), std::logic_error);
  EXPECT_THROW(WaitUntil(s, 10.0), std::logic_error);
}

}  // namespace
}  // namespace rcv::test
