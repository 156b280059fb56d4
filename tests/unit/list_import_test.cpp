// Frequency lists of other programs into database lines: each format from
// small hand-written files, the mode tables, files that are no list, and
// entries outside the receiver's range or without a frequency.
#include "lists/list_import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "lists/chirp_csv.h"
#include "lists/gqrx_bookmarks.h"
#include "lists/list_entry.h"
#include "lists/sdrpp_bookmarks.h"
#include "scratch_dir.h"

namespace rcv::test {
namespace {

// The result of one ImportList call: its return status and the texts it wrote to standard output
// and standard error.
struct Imported {
  int status;
  std::string out;
  std::string err;
};

// Every line ends in CR LF, as DatabaseLine writes it. An empty list gives an empty text, which is
// what AListWithNoEntriesWritesNothing expects.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

struct ImportCase {
  const char* name;
  std::string file;
  std::vector<std::string> expected;
};

class ListImportTest : public ::testing::Test {
 protected:
  // Every ExpectImports case is written as list.txt, whatever its format, so ImportList has to
  // recognise CHIRP, gqrx and SDR++ files by their content.
  Imported Import(const std::string& text, const std::string& name = "list.txt") {
    WriteFile(name, text);
    Imported result;
    result.status = ImportList(name, result.out, result.err);
    return result;
  }

  // The case's file gives exactly its lines, and nothing on standard error.
  void ExpectImports(const ImportCase& c) {
    const Imported result = Import(c.file);
    EXPECT_EQ(result.status, 0) << c.name;
    EXPECT_EQ(result.out, Lines(c.expected)) << c.name;
    EXPECT_EQ(result.err, "") << c.name;
  }

  ScratchDir dir;
};

// CHIRP as it writes a row: every column, neutral tone values.
std::string ChirpRow(const std::string& location, const std::string& name,
                     const std::string& frequency, const std::string& mode,
                     const std::string& comment) {
  // Fills all 21 columns of kChirpHeader: duplex, tone, skip and the last four columns are left
  // empty, and only location, name, frequency, mode and comment vary.
  return location + "," + name + "," + frequency + ",,0.000000,,88.5,88.5,023,NN,023,Tone->Tone," +
         mode + ",5.00,,50W," + comment + ",,,,\r\n";
}

const std::string kChirpHeader =
    "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,"
    "RxDtcsCode,CrossMode,Mode,TStep,Skip,Power,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE\r\n";

TEST_F(ListImportTest, ChirpCsv) {
  // Each output line is the frequency in MHz with six decimals, then the mode letter, then the
  // name. A comment follows the name after " - ", or stands alone when there is no name. The
  // location column never appears in the output.
  const ImportCase cases[] = {
      {"as CHIRP writes it, with a byte-order mark",
       "\xEF\xBB\xBF" + kChirpHeader + ChirpRow("0", "Calling", "146.520000", "FM", "Simplex") +
           ChirpRow("1", "Tower", "118.100000", "AM", ""),
       {"146.520000,N,Calling - Simplex", "118.100000,A,Tower"}},
      {"columns in another order, unknown ones ignored, no Comment column",
       "Frequency,Mode,Colour,Name,Location\r\n145.5,WFM,red,Local FM,3\r\n",
       {"145.500000,M,Local FM"}},
      {"quoted commas and quotes, comment lines before and among the rows",
       "# exported by hand\r\nLocation,Name,Frequency,Mode,Comment\r\n# 9,skip,1,2\r\n"
       "5,\"Tower, \"\"main\"\"\",118.1,AM,\"ATIS, 24 h\"\r\n",
       {"118.100000,A,Tower, \"main\" - ATIS, 24 h"}},
      {"LF line ends, a comment without a name, many decimals",
       "Location,Name,Frequency,Mode,Comment\n1,,446.00625,NFM,PMR 1\n",
       {"446.006250,N,PMR 1"}},
      {"a mode the receiver lacks gets no letter",
       "Location,Name,Frequency,Mode\r\n1,D-Star,145.375,DV\r\n2,Packet,144.8,DIG\r\n",
       {"145.375000,,D-Star", "144.800000,,Packet"}},
      {"a line end inside a quoted name becomes blanks",
       "Location,Name,Frequency,Mode\r\n1,\"two\r\nlines\",145.5,USB\r\n",
       {"145.500000,S,two  lines"}},
      {"UTF-8 kept, code page 437 turned into UTF-8",
       "Location,Name,Frequency,Mode\r\n1,Z\xC3\xBCrich,118.1,AM\r\n2,Z\x81rich,118.2,AM\r\n",
       {"118.100000,A,Z\xC3\xBCrich", "118.200000,A,Z\xC3\xBCrich"}},
      {"blanks around names and modes",
       "Location,Name,Frequency,Mode\r\n1,  Tower  , 118.1 , AM \r\n",
       {"118.100000,A,Tower"}},
  };
  for (const ImportCase& c : cases) ExpectImports(c);
}

TEST_F(ListImportTest, GqrxBookmarks) {
  // gqrx gives hertz: 145500000 becomes 145.500000. A non-empty Tags field is added after the name
  // in brackets, and an empty one adds nothing. The tag block and blank line before the header
  // give no entries.
  const ImportCase cases[] = {
      {"as gqrx writes it: tags, a blank line, the header, the bookmarks",
       "# Tag name          ;  color\n"
       "Marine              ; #c0c0c0\n"
       "Amateur             ; #ff0000\n"
       "\n"
       "# Frequency ; Name                     ; Modulation          ;  Bandwidth; Tags\n"
       "  145500000 ; Calling                  ; Narrow FM           ;      10000; Amateur,Local\n"
       "  156800000 ; Channel 16               ; Narrow FM           ;      12500; Marine\n"
       "  118100000 ; Tower                    ; AM                  ;       8000; \n",
       {"145.500000,N,Calling [Amateur,Local]", "156.800000,N,Channel 16 [Marine]",
        "118.100000,A,Tower"}},
      {"CR LF, no tag block, no blank line before the header",
       "# Frequency ; Name ; Modulation ; Bandwidth ; Tags\r\n"
       "100000000 ; FM radio ; WFM (stereo) ; 160000 ; Broadcast\r\n",
       {"100.000000,M,FM radio [Broadcast]"}},
      {"tag block straight into the header",
       "# Tag name ; color\r\nUntagged ; #c0c0c0\r\n"
       "# Frequency ; Name ; Modulation ; Bandwidth ; Tags\r\n"
       "144300000 ; SSB calling ; USB ; 2800 ; \r\n"
       "144050000 ; CW calling ; CW-U ; 500 ; \r\n"
       "137100000 ; NOAA 19 ; Raw I/Q ; 40000 ; Weather\r\n",
       {"144.300000,S,SSB calling", "144.050000,S,CW calling", "137.100000,,NOAA 19 [Weather]"}},
  };
  for (const ImportCase& c : cases) ExpectImports(c);
}

TEST_F(ListImportTest, SdrppFrequencyManager) {
  // Entries come out in the order they appear in the file: Zulu before Alpha. In the module's
  // configuration each list's name is put before the bookmark's name, joined by " - ".
  const ImportCase cases[] = {
      {"an export keeps the file's order, not the names' order",
       R"({"bookmarks": {"Zulu": {"frequency": 145500000.0, "bandwidth": 12500.0, "mode": 0},
                         "Alpha": {"frequency": 118100000.0, "bandwidth": 8000.0, "mode": 2}}})",
       {"145.500000,N,Zulu", "118.100000,A,Alpha"}},
      {"the module's configuration: every list, its name before each bookmark's",
       R"({"bookmarkDisplayMode": 1,
           "lists": {"Marine": {"bookmarks": {"Ch 16": {"bandwidth": 12500.0,
                                                        "frequency": 156800000.0, "mode": 0}},
                                "showOnWaterfall": true},
                     "Broadcast": {"bookmarks": {"Local FM": {"bandwidth": 200000.0,
                                                              "frequency": 99500000.0, "mode": 1}},
                                   "showOnWaterfall": false}},
           "selectedList": "Marine"})",
       {"156.800000,N,Marine - Ch 16", "99.500000,M,Broadcast - Local FM"}},
      {"hertz rounded, UTF-8 names, a bookmark without a mode",
       "\xEF\xBB\xBF"
       R"({"bookmarks": {"Z)"
       "\xC3\xBC"
       R"(rich": {"frequency": 118100000.4, "bandwidth": 8000.0, "mode": 2},
                         "Odd": {"frequency": 145512499.6, "bandwidth": 8000.0}}})",
       {"118.100000,A,Z\xC3\xBCrich", "145.512500,,Odd"}},
  };
  for (const ImportCase& c : cases) ExpectImports(c);
}

TEST(ListModesTest, ChirpModes) {
  // Matching is exact and case-sensitive: "am" gets no letter, and NAM, the digital modes, Auto
  // and the empty text get none either.
  const std::pair<const char*, const char*> table[] = {
      {"AM", "A"}, {"FM", "N"}, {"NFM", "N"}, {"WFM", "M"}, {"USB", "S"}, {"LSB", "S"}, {"CW", "S"},
      {"NAM", ""}, {"DV", ""},  {"DIG", ""},  {"Auto", ""}, {"", ""},     {"am", ""},
  };
  for (const auto& [mode, letter] : table) EXPECT_EQ(LetterOfChirpMode(mode), letter) << mode;
}

TEST(ListModesTest, GqrxModulations) {
  const std::pair<const char*, const char*> table[] = {
      {"AM", "A"},
      {"AM-Sync", "A"},
      {"Narrow FM", "N"},
      {"WFM (mono)", "M"},
      {"WFM (stereo)", "M"},
      {"WFM (oirt)", "M"},
      {"USB", "S"},
      {"LSB", "S"},
      {"CW-L", "S"},
      {"CW-U", "S"},
      {"Raw I/Q", ""},
      {"Demod Off", ""},
      {"", ""},
  };
  for (const auto& [modulation, letter] : table) {
    EXPECT_EQ(LetterOfGqrxModulation(modulation), letter) << modulation;
  }
}

TEST(ListModesTest, SdrppModeNumbers) {
  // 0, 1 and 2 give N, M and A, and 4 to 6 give S. 3, 7, 8 and any negative number give no letter.
  const std::pair<long, const char*> table[] = {
      {0, "N"}, {1, "M"}, {2, "A"}, {3, ""}, {4, "S"},
      {5, "S"}, {6, "S"}, {7, ""},  {8, ""}, {-1, ""},
  };
  for (const auto& [mode, letter] : table) EXPECT_EQ(LetterOfSdrppMode(mode), letter) << mode;
}

TEST(ListEntryTest, FrequencyTexts) {
  // HzFromText multiplies by the unit, 1e6 for MHz, and rounds to whole hertz: "145.5000004" gives
  // 145500000. Blanks around the number and a missing leading zero are accepted. Signs, exponents,
  // commas, hex, "inf", zero and anything above 1000000 MHz give no value.
  const std::pair<const char*, std::optional<std::int64_t>> mhz[] = {
      {"146.52", 146520000},
      {" 146.520000 ", 146520000},
      {"0.000001", 1},
      {"145.5000004", 145500000},
      {".5", 500000},
      {"1999.999999", 1999999999},
      {"1000000", 1000000000000},
      {"1000001", std::nullopt},
      {"0", std::nullopt},
      {"-1", std::nullopt},
      {"+1", std::nullopt},
      {"1e3", std::nullopt},
      {"inf", std::nullopt},
      {"", std::nullopt},
      {".", std::nullopt},
      {"1.2.3", std::nullopt},
      {"145,5", std::nullopt},
      {"0x10", std::nullopt},
  };
  for (const auto& [text, hz] : mhz) EXPECT_EQ(HzFromText(text, 1e6), hz) << text;
  // With a unit of 1 the text is taken as hertz, as gqrx and SDR++ write them.
  EXPECT_EQ(HzFromText("145500000", 1), 145500000);
  // DatabaseLine turns hertz back into MHz with six decimals, followed by the letter, the name and
  // CR LF. An empty letter and name leave their fields empty.
  EXPECT_EQ(DatabaseLine({7030000, "S", "QRP"}), "7.030000,S,QRP\r\n");
  EXPECT_EQ(DatabaseLine({1999999999, "", ""}), "1999.999999,,\r\n");
}

TEST_F(ListImportTest, FilesThatAreNoListAreRefusedInOneLine) {
  // folder.csv is a directory and missing.csv is never written. Every other case is written first,
  // including empty.csv with no content.
  std::filesystem::create_directory("folder.csv");
  struct BadCase {
    const char* name;
    std::string path;
    std::string file;  // written unless empty path content is wanted
    const char* reason;
  };
  const BadCase cases[] = {
      {"missing file", "missing.csv", "", "No such file or directory"},
      {"a directory", "folder.csv", "", "directory"},
      {"empty file", "empty.csv", "", "empty"},
      {"blank lines only", "blank.csv", "\r\n \r\n", "empty"},
      {"plain text", "notes.txt", "hello world\n145.5 calling\n", "not a CHIRP CSV"},
      {"CSV of something else", "other.csv", "a,b,c\r\n1,2,3\r\n", "not a CHIRP CSV"},
      {"a database, not a list", "RCVDESK.DB", "145.500,M,Calling\r\n", "not a CHIRP CSV"},
      {"a quote never closed", "open.csv", "Location,Name,Frequency,Mode\r\n1,\"Tower,118.1,AM\r\n",
       "never closed"},
      {"JSON cut short", "cut.json", "{\"bookmarks\": {\"A\": {", "not valid JSON"},
      {"JSON of another shape", "other.json", "{\"lists\": [1, 2]}", "without SDR++"},
      {"JSON whose text is not UTF-8", "latin.json", "{\"bookmarks\": {\"Z\xFCrich\": {}}}",
       "not valid JSON"},
  };
  for (const BadCase& c : cases) {
    if (c.path != "missing.csv" && c.path != "folder.csv") WriteFile(c.path, c.file);
    Imported result;
    result.status = ImportList(c.path, result.out, result.err);
    EXPECT_EQ(result.status, 1) << c.name;
    EXPECT_EQ(result.out, "") << c.name;
    // rfind with position 0 only matches at the start, so this checks that the message begins with
    // "rcvdesk: <path>: ".
    EXPECT_EQ(result.err.rfind("rcvdesk: " + c.path + ": ", 0), 0u) << c.name << ": " << result.err;
    EXPECT_NE(result.err.find(c.reason), std::string::npos) << c.name << ": " << result.err;
    // Exactly one newline, and it is the last character: each refusal is a single line.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << c.name;
    EXPECT_EQ(result.err.back(), '\n') << c.name;
  }
}

TEST_F(ListImportTest, EntriesOutsideTheRangeAreWrittenAndCounted) {
  // The range is inclusive at both ends: 25.000000 and 1999.999999 are inside. 24.999999,
  // 2000.000000 and 14.2 are outside but still written, and they give one warning with the count
  // 3. The status stays 0.
  const Imported result = Import(
      "Location,Name,Frequency,Mode\r\n"
      "1,Below,24.999999,AM\r\n2,Lowest,25.000000,AM\r\n3,Highest,1999.999999,FM\r\n"
      "4,Above,2000.000000,FM\r\n5,Short wave,14.2,USB\r\n",
      "range.csv");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, Lines({"24.999999,A,Below", "25.000000,A,Lowest", "1999.999999,N,Highest",
                               "2000.000000,N,Above", "14.200000,S,Short wave"}));
  EXPECT_EQ(result.err, "rcvdesk: range.csv: 3 entries outside 25 to 1999.999999 MHz\n");
}

TEST_F(ListImportTest, EntriesWithoutAFrequencyAreLeftOutAndCounted) {
  const ImportCase cases[] = {
      {"CHIRP",
       "Location,Name,Frequency,Mode\r\n1,Empty,,AM\r\n2,Text,abc,AM\r\n3,Negative,-5,AM\r\n"
       "4,Zero,0,AM\r\n5,Kept,145.5,AM\r\n6,Short row\r\n",
       {"145.500000,A,Kept"}},
      {"gqrx",
       "# Frequency ; Name ; Modulation ; Bandwidth ; Tags\n"
       "tuned ; No number ; AM ; 1 ; \n ; Empty ; AM ; 1 ; \n145500000 ; Kept ; AM ; 1 ; \n"
       "missing semicolons\n-3 ; Negative ; AM ; 1 ; \n0 ; Zero ; AM ; 1 ; \n",
       {"145.500000,A,Kept"}},
      {"SDR++",
       R"({"bookmarks": {"Text": {"frequency": "145"}, "None": {"mode": 0}, "Bare": 5,
                         "Zero": {"frequency": 0}, "Kept": {"frequency": 145500000, "mode": 2},
                         "Negative": {"frequency": -1.0}}})",
       {"145.500000,A,Kept"}},
  };
  for (const ImportCase& c : cases) {
    // The name "list" has no extension, so the format again comes from the content alone.
    const Imported result = Import(c.file, "list");
    EXPECT_EQ(result.status, 0) << c.name;
    EXPECT_EQ(result.out, Lines(c.expected)) << c.name;
    EXPECT_EQ(result.err, "rcvdesk: list: 5 entries without a frequency left out\n") << c.name;
  }
}

TEST_F(ListImportTest, AListWithNoEntriesWritesNothing) {
  // A CHIRP header with no rows is a valid list: status 0, no lines and no warning.
  const Imported result = Import(kChirpHeader, "header-only.csv");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
}

}  // namespace
}  // namespace rcv::test
