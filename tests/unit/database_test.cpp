// Loading database entries into memory channels, against the receiver
// simulator, and handing the database to the user's editor.
#include "database/database.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/squelch.h"
#include "desk_fixture.h"
#include "library/frequency_text.h"
#include "library/text_utils.h"
#include "library/unicode_text.h"
#include "link/serial_port.h"
#include "screen/layout.h"
#include "screen/refresh.h"

namespace rcv::test {
namespace {

constexpr char kEsc[] = "\x1B";
constexpr char kEnter[] = "\r";
// An empty channel's Freq is 11 blanks, the width of a written frequency such as "0145.500000".
const std::string kBlankFreq(11, ' ');

class DatabaseTest : public ConnectedDeskTest {
 protected:
  // Mode "2" is the mode in force at the start. An entry without a mode letter of its own takes
  // it, so ModeInForceCarriesToEntriesWithoutOne expects "2" first.
  DatabaseTest() {
    s.Mode = "2";
    RefreshMode(s);
  }

  // Every line gets the end, the last one included. The default end is CR LF.
  static void Database(const std::vector<std::string>& lines, const char* end = "\r\n") {
    std::string text;
    for (const auto& line : lines) text += line + end;
    WriteFile("RCVDESK.DB", text);
  }

  // Types the search string, the start channel (Enter keeps the current
  // one; two digits complete it) and the answer to the clear question.
  void Get(const std::string& search, const std::string& start = "",
           const std::string& answer = "N") {
    std::vector<std::string> keys;
    keys = KeysOf(search);
    // Enter ends the search string.
    keys.emplace_back(kEnter);
    // With no start given, one Enter keeps the current channel. Two typed digits complete it, so
    // no Enter follows them.
    if (start.empty()) keys.emplace_back(kEnter);
    for (char c : start) keys.emplace_back(1, c);
    // "N" is the default answer, so the other channels are left as they are.
    keys.push_back(answer);
    Keys(keys);
    // All keys are queued before DatabaseGet runs, and it takes them as it asks its questions.
    DatabaseGet(s);
  }

  // Keys follow each other 0.1 apart from io.now. With now at 5.0, three keys come at 5.1, 5.2 and
  // 5.3, and stop_time becomes 1005.3.
  void Keys(const std::vector<std::string>& keys) {
    double at = io.now;
    for (const auto& k : keys) io.KeyAt(at += 0.1, k);
    io.stop_time = at + 1000;
  }

  // Stored descriptions are padded to 80 columns, so they are compared after CollapseSpaces.
  std::string Description(int n) const { return CollapseSpaces(s.ChannelTable[n].Description); }

  // Channels 1..99 in the table as one comparable list.
  std::vector<std::string> Table() const {
    // Freq, Mode and Description joined for each channel, so a comparison of before and after
    // catches a change in any of them.
    std::vector<std::string> table;
    for (int n = 1; n <= 99; ++n) {
      const ChannelRecord& r = s.ChannelTable[n];
      table.push_back(r.Freq + r.Mode + r.Description);
    }
    return table;
  }

  // Every channel filled, in the table and in the receiver.
  void FillChannels() {
    for (int n = 1; n <= 99; ++n) {
      // The padded description matches what a loaded channel holds, and each channel looks used
      // both in the table and in the receiver.
      s.ChannelTable[n] = {"0150.000000", "M", PadRight("Old", 80)};
      rx.memory[n] = {false, 150000000, 0x05, 0x01};
    }
  }

  // The questions and notices appear on row 17: the 78 cells from column 2 are blank once they are
  // cleared.
  bool Row17Blank() const { return io.screen.Cells(17, 2, 78) == std::string(78, ' '); }

  bool SentSetFrequency(const std::string& text) const {
    // A body that begins with the three fixed bytes and then carries FrequencyData of the text is
    // the set-frequency message for that frequency.
    const std::string body = std::string{'\x08', '\xE0', '\x00'} + FrequencyData(text);
    for (const auto& b : SentBodies()) {
      if (b == body) return true;
    }
    return false;
  }
};

// ---- Which entries match ----

struct MatchCase {
  const char* name;
  const char* search;
  std::vector<std::string> lines;
  std::vector<std::string> loaded;  // descriptions, in channel order from 1
};

// Lets gtest print a failing parameter by its name.
void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.name; }

class DatabaseMatchTest : public DatabaseTest, public ::testing::WithParamInterface<MatchCase> {};

TEST_P(DatabaseMatchTest, LoadsTheMatchingEntriesInFileOrder) {
  const MatchCase& c = GetParam();
  Database(c.lines);
  Get(c.search);
  for (std::size_t i = 0; i < c.loaded.size(); ++i) {
    EXPECT_EQ(Description(static_cast<int>(i) + 1), c.loaded[i]) << "channel " << i + 1;
  }
  // The channel after the last one expected must still be blank, which shows that nothing more was
  // loaded.
  EXPECT_EQ(s.ChannelTable[c.loaded.size() + 1].Freq, kBlankFreq);
  EXPECT_TRUE(Row17Blank());
}

// Worked cases: in "a,,b" the empty term ends the terms, so only "a" counts, and "Alpha" and
// "Bravo" match while "b only" does not. "AIR  BAND" becomes "air band", which the description
// with two blanks lacks. "145.5,M" and "145.6,M," have no description, so the mode letter M is not
// matched. With eleven terms "zz" is ignored. "  145 .5 " and "145.5MHz" are taken as frequencies,
// but "0" and signed values make no entry.
INSTANTIATE_TEST_SUITE_P(
    Searches, DatabaseMatchTest,
    ::testing::Values(
        MatchCase{"EveryTermRequired",
                  "tower, 2m",
                  {"118.1,A,Approach and Tower 2m", "118.2,A,Tower only", "118.3,A,2m TOWER"},
                  {"Approach and Tower 2m", "2m TOWER"}},
        MatchCase{"TermsAfterAnEmptyOneUnused",
                  "a,,b",
                  {"120.0,A,Alpha", "120.1,A,b only", "120.2,A,Bravo"},
                  {"Alpha", "Bravo"}},
        MatchCase{"TermBlanksCollapsedDescriptionBlanksNot",
                  "AIR  BAND",
                  {"120.0,A,air  band", "120.1,A,Air band"},
                  {"Air band"}},
        MatchCase{"LinesWithoutAFrequencySkipped",
                  "tower",
                  {"   ,M,Tower", "; Tower list", "", "Tower heading", "120.5,A,Tower real"},
                  {"Tower real"}},
        MatchCase{"NoDescriptionMatchesNothing", "M", {"145.5,M", "145.6,M,", "145.7,M,M"}, {"M"}},
        MatchCase{"DescriptionKeepsItsCommas",
                  "two",
                  {"145.500,M,Calling frequency, two metres"},
                  {"Calling frequency, two metres"}},
        MatchCase{"TermsPastTheTenthIgnored",
                  "a,b,c,d,e,f,g,h,i,j,zz",
                  {"120.0,A,abcdefghij"},
                  {"abcdefghij"}},
        MatchCase{"FrequencyWithBlanksAndText",
                  "x",
                  {"  145 .5 ,M,x one", "145.5MHz,M,x two", "0,M,x three"},
                  {"x one", "x two"}},
        MatchCase{"SignedFrequencyIsNoEntry",
                  "x",
                  {"-5,M,x minus", "+0,M,x plus", "121.5,A,x real"},
                  {"x real"}}),
    [](const auto& p) { return std::string(p.param.name); });

// A lone LF ends a line the same way CR LF does.
TEST_F(DatabaseTest, LineFeedAloneEndsALineToo) {
  Database({"120.0,A,Tower one", "120.1,A,Tower two"}, "\n");
  Get("tower");
  EXPECT_EQ(s.ChannelTable[1].Description, PadRight("Tower one", 80));
  EXPECT_EQ(s.ChannelTable[2].Description, PadRight("Tower two", 80));
}

// ---- What a written entry becomes ----

TEST_F(DatabaseTest, WritesFrequencyModeAndDescription) {
  const std::string long_text(90, 'd');
  Database({"145.5,N,Calling " + long_text});
  Get("calling");
  EXPECT_EQ(s.ChannelTable[1].Freq, "0145.500000");
  EXPECT_EQ(s.ChannelTable[1].Mode, "N");
  // "Calling " plus 90 characters is 98, cut to the first 80.
  EXPECT_EQ(s.ChannelTable[1].Description, ("Calling " + long_text).substr(0, 80));
  EXPECT_FALSE(rx.memory[1].blank);
  EXPECT_EQ(rx.memory[1].hz, 145500000u);
  EXPECT_EQ(rx.memory[1].mode, 0x05);
  EXPECT_EQ(rx.memory[1].filter, 0x02);
  // The current channel ends on the last channel written.
  EXPECT_EQ(s.Channel, "01");
}

TEST_F(DatabaseTest, ModeInForceCarriesToEntriesWithoutOne) {
  // The letter in force carries over: the first entry takes "2"; X and "n" are no mode letters, so
  // N carries; A follows; " S " is trimmed to S and carries to the last entry, giving "2NNNASS".
  Database({"146.0,,T a", "146.1,N,T b", "146.2,X,T c", "146.3,n,T d", "146.4,A,T e",
            "146.5, S ,T f", "146.6,,T g"});
  Get("t");
  std::string modes;
  for (int n = 1; n <= 7; ++n) modes += s.ChannelTable[n].Mode;
  // The first takes the mode current at the start; "n" is no mode letter.
  EXPECT_EQ(modes, "2NNNASS");
  EXPECT_EQ(rx.memory[3].filter, 0x02);  // narrow FM sent for the carried mode
}

TEST_F(DatabaseTest, OutOfRangeFrequencyIsStoredButNotSent) {
  // 10 MHz is stored in the table with its mode, but no set-frequency message is sent for it.
  Database({"10.0,A,Low one"});
  Get("low");
  EXPECT_EQ(s.ChannelTable[1].Freq, "0010.000000");
  EXPECT_EQ(s.ChannelTable[1].Mode, "A");
  EXPECT_FALSE(SentSetFrequency("0010.000000"));
}

// ---- Channels used ----

TEST_F(DatabaseTest, StartAt98StopsAfterChannel99) {
  // Loading from 98 fills 98 and 99. The third entry has no channel left, so 122 MHz is never
  // sent, and 97 keeps its old frequency.
  FillChannels();
  Database({"120.0,A,T one", "121.0,A,T two", "122.0,A,T three"});
  Get("t", "98");
  EXPECT_EQ(s.ChannelTable[97].Freq, "0150.000000");
  EXPECT_EQ(s.ChannelTable[98].Freq, "0120.000000");
  EXPECT_EQ(s.ChannelTable[99].Freq, "0121.000000");
  EXPECT_EQ(rx.memory[98].hz, 120000000u);
  EXPECT_EQ(rx.memory[99].hz, 121000000u);
  EXPECT_FALSE(SentSetFrequency("0122.000000"));
  EXPECT_EQ(s.Channel, "99");
}

// A start of "00" is taken as channel 1.
TEST_F(DatabaseTest, StartAt00WritesChannel1) {
  s.Channel = "42";
  Database({"120.0,A,T one"});
  Get("t", "00");
  EXPECT_EQ(s.ChannelTable[1].Freq, "0120.000000");
  EXPECT_EQ(rx.memory[1].hz, 120000000u);
  EXPECT_EQ(s.Channel, "01");
}

// No match and an answer of N: nothing is sent, and the table and the current channel stay as they
// were.
TEST_F(DatabaseTest, NoMatchWithoutClearingTouchesNothing) {
  FillChannels();
  s.Channel = "05";
  const auto before = Table();
  Database({"120.0,A,Tower"});
  Get("ground");
  EXPECT_TRUE(SentBodies().empty());
  EXPECT_EQ(Table(), before);
  EXPECT_EQ(s.Channel, "05");
  EXPECT_TRUE(Row17Blank());
}

// Clearing from 05 blanks the Freq and the receiver memory of 5 to 99 but keeps their old
// description. Channels 1 to 4 are untouched, and the current channel ends on 99.
TEST_F(DatabaseTest, NoMatchWithClearingClearsFromTheStartTo99) {
  FillChannels();
  Database({"120.0,A,Tower"});
  Get("ground", "05", "y");
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(s.ChannelTable[n].Freq, "0150.000000") << n;
  for (int n = 5; n <= 99; ++n) {
    EXPECT_EQ(s.ChannelTable[n].Freq, kBlankFreq) << n;
    EXPECT_EQ(s.ChannelTable[n].Description, PadRight("Old", 80)) << n;
    EXPECT_TRUE(rx.memory[n].blank) << n;
  }
  EXPECT_FALSE(rx.memory[4].blank);
  EXPECT_EQ(s.Channel, "99");
}

TEST_F(DatabaseTest, FourMatchesFrom10WithClearing) {
  FillChannels();
  // "skip" contains no t, so the four matches fill 10 to 13. Channel 12, for example, gets 122.0
  // MHz, or 122000000 Hz. Clearing then blanks 14 to 99.
  Database({"120.0,A,T 1", "999,A,skip", "121.0,A,T 2", "122.0,A,T 3", "123.0,A,T 4"});
  Get("t", "10", "Y");
  EXPECT_EQ(s.ChannelTable[9].Freq, "0150.000000");
  for (int n = 10; n <= 13; ++n) {
    EXPECT_EQ(s.ChannelTable[n].Freq, FormatFrequency(120.0 + n - 10)) << n;
    EXPECT_EQ(rx.memory[n].hz, static_cast<std::uint64_t>(120000000 + (n - 10) * 1000000)) << n;
  }
  for (int n = 14; n <= 99; ++n) {
    EXPECT_EQ(s.ChannelTable[n].Freq, kBlankFreq) << n;
    EXPECT_TRUE(rx.memory[n].blank) << n;
  }
  EXPECT_TRUE(Row17Blank());
}

// ---- Ways out before loading ----

TEST_F(DatabaseTest, EscAtAnyQuestionSendsNothing) {
  // Esc at the search, the start channel and the clear question in turn.
  const std::vector<std::vector<std::string>> ways = {
      {"t", kEsc},
      {"t", kEnter, kEsc},
      {"t", kEnter, kEnter, kEsc},
  };
  Database({"120.0,A,T one"});
  FillChannels();
  const auto before = Table();
  for (const auto& keys : ways) {
    Keys(keys);
    DatabaseGet(s);
    EXPECT_TRUE(SentBodies().empty()) << keys.size();
    EXPECT_EQ(Table(), before) << keys.size();
    EXPECT_TRUE(Row17Blank()) << keys.size();
    // The Esc is taken as well, so no key is left waiting for the next question.
    EXPECT_EQ(io.KeysWaiting(), 0u);
  }
}

TEST_F(DatabaseTest, SearchOfBlanksAndCommasLoadsNothing) {
  Database({"120.0,A,T one"});
  // Blanks and commas give no terms, so even with Y answered nothing is loaded or cleared.
  for (const char* search : {"", "  ,  ,", ","}) {
    Get(search, "", "Y");
    EXPECT_TRUE(SentBodies().empty()) << '"' << search << '"';
    EXPECT_TRUE(Row17Blank());
  }
}

TEST_F(DatabaseTest, AsksOnRow17) {
  // With no key to come the first question waits: look at it then.
  EXPECT_THROW(DatabaseGet(s), VirtualIdle);
  EXPECT_EQ(io.screen.Cells(17, 10, 15), "Search string: ");
  // The cursor at column 25 is 10 plus the 15 cells of "Search string: ".
  EXPECT_EQ(io.CursorColumn(), 25);
  Keys({"t", kEnter});
  EXPECT_THROW(DatabaseGet(s), VirtualIdle);
  EXPECT_EQ(io.screen.Cells(17, 10, 26), "Start load at channel # 01");
  Keys({"t", kEnter, kEnter});
  EXPECT_THROW(DatabaseGet(s), VirtualIdle);
  EXPECT_EQ(io.screen.Cells(17, 10, 32), "Clear other channels (Y or N): N");
  // Column 41 is the default N at the end of the 32-cell question that begins at column 10.
  EXPECT_EQ(io.CursorColumn(), 41);
}

// ---- A database that cannot be read ----

TEST_F(DatabaseTest, UnusableDatabaseIsShownOnRow17UntilAKeyAndNothingChanges) {
  ASSERT_EQ(mkdir("folder", 0755), 0);
  ASSERT_EQ(mkfifo("fifo", 0644), 0);
  FillChannels();
  s.Channel = "05";
  std::vector<std::string> rows;
  for (int r = 1; r <= 25; ++r) rows.push_back(io.screen.Row(r));
  const auto table = Table();
  const struct {
    const char* name;
    const char* shown;
  } cases[] = {
      {"RCVDESK.DB", "RCVDESK.DB: No such file or directory"},
      {"folder", "folder: Is a directory"},
      {"fifo", "fifo: not a regular file"},
      {"/dev/zero", "/dev/zero: not a regular file"},
      // A long name is shortened in the middle: the reason shows.
      {"/srv/lists/old/stations-of-the-two-metre-band-and-the-seventy-centimetre-band.db",
       "/srv/lists/old/stati...y-centimetre-band.db: No such file or directory"},
  };
  for (const auto& c : cases) {
    s.DatabaseName = c.name;
    // With no key after the answers the notice waits: look at it then.
    Keys({"t", kEnter, kEnter, "y"});
    EXPECT_THROW(DatabaseGet(s), VirtualIdle) << c.name;
    EXPECT_EQ(Cells(17, 10, 70), PadRight(c.shown, 70)) << c.name;

    // Once more with a key for the notice: everything is as it was.
    Keys({"t", kEnter, kEnter, "y", "x"});
    DatabaseGet(s);
    EXPECT_EQ(io.KeysWaiting(), 0u) << c.name;
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(io.screen.Row(r), rows[r - 1]) << c.name << r;
    EXPECT_EQ(Table(), table) << c.name;
    EXPECT_EQ(s.Channel, "05") << c.name;
    EXPECT_TRUE(SentBodies().empty()) << c.name;
  }
}

// ---- Text in UTF-8 ----

TEST_F(DatabaseTest, NamesAndDescriptionsKeepEveryCharacter) {
  // Neither the database name nor its text has to be in ASCII.
  s.DatabaseName = "Москва.DB";  // typed on the configuration screen
  WriteFile("Москва.DB",
            "118.1,A,Łódź Tower ° € Москва\r\n118.2,A,Lodz\r\n"
            "118.3,A,Z\x81rich \xF8\r\n");  // a line of code page 437
  // "Lodz" has a plain l and does not match "łódź", so channel 2 stays blank.
  Get("łódź");
  EXPECT_EQ(s.ChannelTable[1].Description, PadRight("Łódź Tower ° € Москва", 80));
  EXPECT_EQ(s.ChannelTable[2].Freq, kBlankFreq);
  EXPECT_EQ(rx.memory[1].hz, 118100000u);
  EXPECT_TRUE(Row17Blank());
  // ShowDescription puts 66 cells of the description on row 14 from column 9.
  ShowDescription(s, 1);
  EXPECT_EQ(Cells(14, 9, 66), PadRight("Łódź Tower ° € Москва", 66));
  // The line of code page 437 is read as "Zürich °".
  Get("ZÜRICH");
  EXPECT_EQ(s.ChannelTable[1].Description, PadRight("Zürich °", 80));
}

// A description of 80 columns however wide its characters: cut between
// them, and a wide one that would reach past the end leaves a blank.
TEST_F(DatabaseTest, LongDescriptionsAreCutToEightyColumns) {
  std::string description;
  // 東 is 3 bytes in UTF-8 and 2 columns wide. With "x", 39 of them fill 79 columns, and the 40th
  // would reach column 81, so a blank fills column 80. On screen, "x" and 32 of them fill 65 of
  // the 66 columns, and a blank fills the last.
  for (int i = 0; i < 41; ++i) description += "東";  // 82 columns
  Database({"120.0,A," + std::string("x") + description});
  Get("東");
  const std::string& stored = s.ChannelTable[1].Description;
  EXPECT_EQ(DisplayWidth(stored), 80);
  EXPECT_EQ(stored, "x" + description.substr(0, 39 * 3) + " ");
  ShowDescription(s, 1);
  EXPECT_EQ(Cells(14, 9, 66), "x" + description.substr(0, 32 * 3) + " ");
}

// ---- External editor ----

TEST_F(DatabaseTest, EditorRunsOnTheDatabaseAndTheMainScreenComesBack) {
  // EDLIN counts as installed, so the configured default runs as it is set.
  io.installed_commands = {"EDLIN"};
  std::vector<std::string> main_screen;
  for (int r = 1; r <= 25; ++r) main_screen.push_back(io.screen.Row(r));
  struct Case {
    const char* editor;
    const char* database;
    const char* line;
    const char* argument;
  };
  // The shell line is always the editor followed by "$1", with the database as its argument. A
  // name starting with '-' is passed as "./-x.db", so it is not taken as an option.
  for (const Case& c :
       {Case{"EDLIN", "RCVDESK.DB", "EDLIN \"$1\"", "RCVDESK.DB"},
        Case{"vi", "-x.db", "vi \"$1\"", "./-x.db"},
        Case{"vi -n", "/home/radio/my freqs", "vi -n \"$1\"", "/home/radio/my freqs"}}) {
    s.EditorName = c.editor;
    s.DatabaseName = c.database;
    io.MoveCursor(10, 10);
    // Whatever the editor leaves on the screen must be gone once the main screen is redrawn.
    io.Write("what the editor left");
    DatabaseEdit(s);
    ASSERT_FALSE(io.commands.empty());
    EXPECT_EQ(io.commands.back(), c.line);
    EXPECT_EQ(io.command_arguments.back(), c.argument);
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(io.screen.Row(r), main_screen[r - 1]) << r;
  }
  EXPECT_EQ(io.commands.size(), 3u);
  EXPECT_TRUE(SentBodies().empty());
}

// The database name is the shell's first parameter, which it never parses:
// quotes, blanks and substitutions in it are text.
TEST_F(DatabaseTest, EditorGetsTheNamesInUtf8AndTheDatabaseAsOneWord) {
  const struct {
    const char* editor;
    const char* database;
    const char* line;
    const char* argument;
  } cases[] = {
      {"nano -w", "my stations.db", "nano -w \"$1\"", "my stations.db"},
      {"vi", "it's $HOME; `ls`.db", "vi \"$1\"", "it's $HOME; `ls`.db"},
      {"édit", "Zürich.db", "édit \"$1\"", "Zürich.db"},
      {"/opt/редактор", "Москва.DB", "/opt/редактор \"$1\"", "Москва.DB"},
  };
  for (const auto& c : cases) {
    s.EditorName = c.editor;
    s.DatabaseName = c.database;
    DatabaseEdit(s);
    ASSERT_FALSE(io.commands.empty());
    EXPECT_EQ(io.commands.back(), c.line);
    EXPECT_EQ(io.command_arguments.back(), c.argument);
    EXPECT_TRUE(Row17Blank());
  }
}

// Status 127 reads as not found and 126 as not runnable. Any other non-zero status is shown as a
// number. Each notice waits for a key, and only row 17 differs from the main screen while it is
// shown.
TEST_F(DatabaseTest, EditorThatFailsIsShownOnRow17OverTheMainScreen) {
  io.installed_commands = {"EDLIN"};
  std::vector<std::string> main_screen;
  for (int r = 1; r <= 25; ++r) main_screen.push_back(io.screen.Row(r));
  const struct {
    int status;
    const char* shown;
  } cases[] = {
      {127, "EDLIN: command not found, exit status 127"},
      {126, "EDLIN: command cannot be run, exit status 126"},
      {1, "EDLIN: exit status 1"},
      {130, "EDLIN: exit status 130"},
  };
  for (const auto& c : cases) {
    io.command_status = c.status;
    // Without a key the notice waits: look at it then.
    EXPECT_THROW(DatabaseEdit(s), VirtualIdle) << c.status;
    EXPECT_EQ(Cells(17, 10, 70), PadRight(c.shown, 70));
    for (int r = 1; r <= 25; ++r) {
      if (r == 17) continue;
      EXPECT_EQ(io.screen.Row(r), main_screen[r - 1]) << c.status << " row " << r;
    }
    Keys({"x"});
    DatabaseEdit(s);
    EXPECT_EQ(io.KeysWaiting(), 0u);
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(io.screen.Row(r), main_screen[r - 1]) << r;
  }
  io.command_status = 0;
  const std::size_t runs = io.commands.size();
  // Status 0 gives no notice, so no key is needed and the editor runs once more.
  DatabaseEdit(s);  // no key needed: nothing to report
  EXPECT_EQ(io.commands.size(), runs + 1);
  EXPECT_TRUE(Row17Blank());
  EXPECT_TRUE(SentBodies().empty());
}

// The default editor is a DOS program: where there is none of that name the
// user's own editor runs instead, and the settings keep the name.
TEST_F(DatabaseTest, DefaultEditorThatIsNotThereGivesWayToTheUsersOwn) {
  // The cases give the order: EDLIN if it is installed; otherwise a non-blank VISUAL, then EDITOR,
  // then sensible-editor, then editor, and vi at last. Only the exact default name is replaced, so
  // "jed" and "edlin" run as they are set, and EditorName is never changed.
  const struct {
    const char* why;
    std::set<std::string> installed;
    std::map<std::string, std::string> environment;
    const char* editor;
    const char* line;
  } cases[] = {
      {"EDLIN installed", {"EDLIN", "vi"}, {{"VISUAL", "vim"}}, "EDLIN", "EDLIN \"$1\""},
      {"VISUAL first",
       {"vi"},
       {{"VISUAL", "vim -p"}, {"EDITOR", "nano"}},
       "EDLIN",
       "vim -p \"$1\""},
      {"blank VISUAL", {"vi"}, {{"VISUAL", " "}, {"EDITOR", "nano"}}, "EDLIN", "nano \"$1\""},
      {"the system's choice",
       {"sensible-editor", "editor", "vi"},
       {},
       "EDLIN",
       "sensible-editor \"$1\""},
      {"the system's editor", {"editor", "vi"}, {{"EDITOR", ""}}, "EDLIN", "editor \"$1\""},
      {"vi at last", {}, {}, "EDLIN", "vi \"$1\""},
      {"another editor as set", {}, {{"VISUAL", "vim"}}, "jed", "jed \"$1\""},
      {"only the default name", {}, {{"VISUAL", "vim"}}, "edlin", "edlin \"$1\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    io.installed_commands = c.installed;
    io.environment = c.environment;
    s.EditorName = c.editor;
    DatabaseEdit(s);
    ASSERT_FALSE(io.commands.empty());
    EXPECT_EQ(io.commands.back(), c.line);
    EXPECT_EQ(s.EditorName, c.editor);
  }
}

// The notice names the editor that ran.
TEST_F(DatabaseTest, EditorThatStandsInIsNamedWhenItFails) {
  io.environment = {{"VISUAL", "vim -p"}};
  io.command_status = 127;
  EXPECT_THROW(DatabaseEdit(s), VirtualIdle);
  EXPECT_EQ(Cells(17, 10, 70), PadRight("vim -p: command not found, exit status 127", 70));
}

// A long editor line or database name is shortened in the middle, so that
// what went wrong shows.
TEST_F(DatabaseTest, LongNamesInTheEditorsNoticesKeepTheReasonInSight) {
  const std::string long_name(300, 'n');
  const struct {
    std::string editor;
    std::string database;
    int status;
    std::string shown;
  } cases[] = {
      {"vim -c 'set nowrap' -c 'set nonumber' -c 'set tw=0' -c 'set ft=conf'", "RCVDESK.DB", 1,
       "vim -c 'set nowrap' -c 'se...set tw=0' -c 'set ft=conf': exit status 1"},
      {std::string(300, 'e'), "RCVDESK.DB", 127,
       std::string(16, 'e') + "..." + std::string(15, 'e') +
           ": command not found, exit status 127"},
      {"vi '" + std::string(300, 'q'), "RCVDESK.DB", 0,
       "vi '" + std::string(18, 'q') + "..." + std::string(22, 'q') + ": a quote is not closed"},
      {"vi", long_name + "/x.db", 0,
       std::string(24, 'n') + "..." + std::string(18, 'n') + "/x.db: File name too long"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    s.EditorName = c.editor;
    s.DatabaseName = c.database;
    io.command_status = c.status;
    EXPECT_THROW(DatabaseEdit(s), VirtualIdle);
    EXPECT_EQ(Cells(17, 10, 70), PadRight(c.shown, 70));
    Keys({"x"});
    DatabaseEdit(s);
  }
}

// An empty editor name would make the shell run the database as a command;
// so would one of only blanks of any kind.
TEST_F(DatabaseTest, NoEditorSetRunsNothingAndSaysSo) {
  // Blanks of every kind count as no editor, so nothing is run.
  for (const char* editor : {"", "   ", "\t\t", " \t\r\n\v\f"}) {
    s.EditorName = editor;
    EXPECT_THROW(DatabaseEdit(s), VirtualIdle);
    EXPECT_EQ(Cells(17, 10, 70), PadRight("No editor is set: choose one with P, then E", 70));
    Keys({"x"});
    DatabaseEdit(s);
    EXPECT_TRUE(Row17Blank());
  }
  EXPECT_TRUE(io.commands.empty());
  EXPECT_TRUE(SentBodies().empty());
}

// A quote the editor's line leaves open would take in what follows it.
TEST_F(DatabaseTest, EditorWithAQuoteLeftOpenIsNotRun) {
  s.DatabaseName = ";touch INJECTED;";
  // "vi 'a'\"b" closes its single quote but leaves the double one open, and a trailing backslash
  // counts as left open too.
  for (const char* editor : {"vi '", "vi \"", "vi `", "vi \\", "vi 'a'\"b"}) {
    SCOPED_TRACE(editor);
    s.EditorName = editor;
    EXPECT_THROW(DatabaseEdit(s), VirtualIdle);
    EXPECT_EQ(Cells(17, 10, 70), PadRight(std::string(editor) + ": a quote is not closed", 70));
    Keys({"x"});
    DatabaseEdit(s);
    EXPECT_TRUE(Row17Blank());
  }
  EXPECT_TRUE(io.commands.empty());
}

// Only a regular file is given to the editor. A directory or a device gets a notice, and no
// command runs.
TEST_F(DatabaseTest, EditorIsNotRunOnADirectoryOrADevice) {
  ASSERT_EQ(mkdir("folder", 0755), 0);
  for (const auto& [name, shown] : {std::pair{"folder", "folder: Is a directory"},
                                    std::pair{"/dev/zero", "/dev/zero: not a regular file"}}) {
    s.DatabaseName = name;
    EXPECT_THROW(DatabaseEdit(s), VirtualIdle) << name;
    EXPECT_EQ(Cells(17, 10, 70), PadRight(shown, 70));
    Keys({"x"});
    DatabaseEdit(s);
    EXPECT_TRUE(Row17Blank());
  }
  EXPECT_TRUE(io.commands.empty());
}

}  // namespace
}  // namespace rcv::test
