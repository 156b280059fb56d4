// Journeys with the frequency database as a Linux user keeps it: written in
// UTF-8 by any editor and searched with text typed on a UTF-8 keyboard; not
// there at all; or with an editor that is not there.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "journey_fixture.h"

namespace e2e {
namespace {

class DatabaseJourney : public JourneyFixture {
 protected:
  // G, the search as a UTF-8 keyboard sends it, Enter, the current channel
  // and no clearing.
  void Get(std::string_view utf8_search) {
    desk.Type("g");
    ASSERT_TRUE(desk.WaitForText("Search string: "));
    desk.SendBytes(utf8_search);
    ASSERT_TRUE(desk.WaitForText("Search string: " + std::string(utf8_search)));
    desk.Press(Key::kEnter);
    ASSERT_TRUE(desk.WaitForText("Start load at channel # 01"));
    desk.Press(Key::kEnter);
    ASSERT_TRUE(desk.WaitForText("Clear other channels (Y or N): N"));
    desk.Type("n");
  }

  static bool Row17Blank(const VtScreen& s) {
    return s.Cells(17, 2, 78).find_first_not_of(' ') == std::string::npos;
  }
};

TEST_F(DatabaseJourney, Utf8LineLoadsWithItsDescriptionOnScreenAndInTheSettings) {
  desk.WriteFile("RCVDESK.DB",
                 "118.100,A,Z\xC3\xBCrich Tower\r\n"
                 "121.500,A,Z\xC3\xA4rich Approach\r\n");
  ASSERT_NO_FATAL_FAILURE(SitDown());
  // Typed in capitals: the line's small ü is found by its capital.
  ASSERT_NO_FATAL_FAILURE(Get("Z\xC3\x9CRICH"));
  ASSERT_TRUE(desk.WaitForScreen(
      [](const VtScreen& s) {
        return Row17Blank(s) && s.Cells(kChannelSpot.row, kChannelSpot.column, 2) == "01" &&
               s.Cells(kDescriptionSpot.row, kDescriptionSpot.column, 14) ==
                   "Z\xC3\xBCrich Tower  ";
      },
      "Zürich Tower in channel 01"));
  EXPECT_TRUE(desk.WaitForValue(kFrequencySpot, "0118.100000"));
  EXPECT_TRUE(WaitForReceiverAt("118.100000"));
  ASSERT_NO_FATAL_FAILURE(LeaveWithEsc());

  // Written back in UTF-8, padded to 80 characters, not bytes.
  const std::vector<std::string> lines = Lines(desk.ReadFile("RCVDESK.CFG"));
  ASSERT_EQ(lines.size(), 15u);
  EXPECT_EQ(lines[12], " 1 0118.100000");
  EXPECT_EQ(lines[13], "A");
  EXPECT_EQ(lines[14], "Z\xC3\xBCrich Tower" + std::string(80 - 12, ' '));
}

// Polish, Russian and Japanese in one line: loaded with G, found by a
// search typed in small letters, shown on the screen (the wide characters
// two columns each, the frame in its place) and saved in the settings as
// written.
TEST_F(DatabaseJourney, LineOfAnyScriptIsFoundShownAndSavedAsWritten) {
  desk.WriteFile("RCVDESK.DB",
                 "118.100,A,Łódź Tower Москва 東京\r\n"
                 "121.500,A,Lodz Approach\r\n");
  ASSERT_NO_FATAL_FAILURE(SitDown());
  ASSERT_NO_FATAL_FAILURE(Get("łódź"));
  const std::string shown = "Łódź Tower Москва 東京" + std::string(66 - 22, ' ');
  ASSERT_TRUE(desk.WaitForScreen(
      [&](const VtScreen& s) {
        return Row17Blank(s) && s.Cells(kChannelSpot.row, kChannelSpot.column, 2) == "01" &&
               s.Cells(kDescriptionSpot.row, kDescriptionSpot.column, 67) == shown + "│";
      },
      "Łódź Tower Москва 東京 in channel 01, the frame beside it"));
  EXPECT_TRUE(WaitForReceiverAt("118.100000"));
  // Another search, in capitals, finds the same line by its Russian.
  ASSERT_NO_FATAL_FAILURE(Get("МОСКВА"));
  ASSERT_TRUE(desk.WaitForScreen(Row17Blank, "the second load done"));
  ASSERT_NO_FATAL_FAILURE(LeaveWithEsc());

  const std::vector<std::string> lines = Lines(desk.ReadFile("RCVDESK.CFG"));
  ASSERT_EQ(lines.size(), 15u);
  EXPECT_EQ(lines[12], " 1 0118.100000");
  EXPECT_EQ(lines[13], "A");
  EXPECT_EQ(lines[14], "Łódź Tower Москва 東京" + std::string(80 - 22, ' '));
}

// Names of any script reach the file system as written: a settings file
// that an editor began with a byte-order mark, naming the database
// Москва.DB and an editor ./редактор, which notes what it was given.
TEST_F(DatabaseJourney, NamesOfAnyScriptReachTheFileSystem) {
  desk.WriteFile("RCVDESK.CFG",
                 "\xEF\xBB\xBF"
                 "1\r\n1200\r\n1\r\nМосква.DB\r\n./редактор\r\n0145.010000\r\n0148.000000\r\n"
                 "0144.000000\r\n0001.0\r\n01\r\n\r\n 1 \r\n");
  desk.WriteFile("редактор", "#!/bin/sh\nprintf '%s\\n' \"$@\" > edited.txt\n");
  ASSERT_EQ(chmod(desk.PathOf("редактор").c_str(), 0755), 0);
  desk.WriteFile("Москва.DB", "145.500,M,Шереметьево\r\n");
  ASSERT_NO_FATAL_FAILURE(SitDown());
  desk.Type("e");
  ASSERT_TRUE(desk.WaitFor([&] { return desk.FileExists("edited.txt"); }, "the editor run"));
  ASSERT_TRUE(desk.WaitForMainScreen());
  EXPECT_EQ(desk.ReadFile("edited.txt"), "Москва.DB\n");
  ASSERT_NO_FATAL_FAILURE(Get("шереметьево"));
  ASSERT_TRUE(desk.WaitForValue(kDescriptionSpot, "Шереметьево" + std::string(66 - 11, ' ')));
  ASSERT_NO_FATAL_FAILURE(LeaveWithEsc());
  const std::vector<std::string> lines = Lines(desk.ReadFile("RCVDESK.CFG"));
  ASSERT_EQ(lines.size(), 15u);
  EXPECT_EQ(lines[0], "1");  // the byte-order mark is gone, the port was found
  EXPECT_EQ(lines[3], "Москва.DB");
  EXPECT_EQ(lines[4], "./редактор");
}

// Under a locale that cannot show them, the characters are "?" on the
// screen, and only there: the settings keep them.
TEST_F(DatabaseJourney, WhatTheLocaleCannotShowIsAQuestionMarkOnTheScreenOnly) {
  desk.WriteFile("RCVDESK.DB", "118.100,A,Łódź Tower Москва 東京\r\n");
  ASSERT_TRUE(desk.StartReceiver());
  // A terminal without the repeat sequence, which curses uses for runs of
  // ASCII and the test's terminal does not know.
  desk.Start(25, 80, {"LANG=C", "LC_ALL=C", "TERM=screen-256color"});
  // The frame in plain characters.
  ASSERT_TRUE(desk.WaitForScreen(
      [](const VtScreen& s) {
        return s.Cells(1, 1, 3) == "+==" && s.Row(20).find("<^>FreqUp") != std::string::npos;
      },
      "the main screen in ASCII"));
  ASSERT_NO_FATAL_FAILURE(Get("tower"));
  const std::string shown = "??d? Tower ?????? ? ? ";
  ASSERT_TRUE(desk.WaitForValue(kDescriptionSpot, shown + std::string(66 - 22, ' ')));
  ASSERT_NO_FATAL_FAILURE(LeaveWithEsc());
  const std::vector<std::string> lines = Lines(desk.ReadFile("RCVDESK.CFG"));
  ASSERT_EQ(lines.size(), 15u);
  EXPECT_EQ(lines[14], "Łódź Tower Москва 東京" + std::string(80 - 22, ' '));
}

// A slow line may deliver the bytes of a character in separate reads.
TEST_F(DatabaseJourney, CharacterWhoseBytesArriveApartIsTypedOnce) {
  ASSERT_NO_FATAL_FAILURE(SitDown());
  desk.Type("g");
  ASSERT_TRUE(desk.WaitForText("Search string: "));
  desk.SendBytes("z\xC3");
  ASSERT_TRUE(desk.WaitForKeysRead());
  desk.SendBytes("\xBC\xE2\x82");
  ASSERT_TRUE(desk.WaitForKeysRead());
  desk.SendBytes(
      "\xAC"
      "x");
  ASSERT_TRUE(desk.WaitForText("Search string: zü€x "));
  desk.Press(Key::kEscape);
  ASSERT_TRUE(desk.WaitForScreen(Row17Blank, "the search abandoned"));
  ASSERT_NO_FATAL_FAILURE(LeaveWithEsc());
}

TEST_F(DatabaseJourney, MissingDatabaseIsReportedAndTheRunGoesOn) {
  ASSERT_NO_FATAL_FAILURE(SitDown());
  ASSERT_NO_FATAL_FAILURE(Get("tower"));
  // The notice is written after the screen, but the rest of the frame may
  // still be on its way: wait for both.
  ASSERT_TRUE(desk.WaitForScreen(
      [](const VtScreen& screen) {
        return screen.Contains("RCVDESK.DB: No such file or directory") && MainScreenShown(screen);
      },
      "the notice over the main screen"));

  desk.Type(" ");
  ASSERT_TRUE(desk.WaitForScreen(Row17Blank, "row 17 blank again"));
  EXPECT_TRUE(MainScreenShown(desk.Screen()));
  // The main screen takes keys again.
  desk.Press(Key::kUp);
  ASSERT_TRUE(desk.WaitForValue(kFrequencySpot, "0145.011000"));
  ASSERT_NO_FATAL_FAILURE(LeaveWithEsc());
  EXPECT_EQ(Lines(desk.ReadFile("RCVDESK.CFG")).size(), 12u);
}

// The user's editor is a name that no program has.
TEST_F(DatabaseJourney, EditorThatIsNotThereIsReportedOverTheMainScreen) {
  ASSERT_TRUE(desk.StartReceiver());
  desk.Start(25, 80, {"VISUAL=no-such-editor", "EDITOR"});
  ASSERT_TRUE(desk.WaitForMainScreen());
  desk.Type("e");
  // The notice is written after the screen, but the rest of the frame may
  // still be on its way: wait for both.
  ASSERT_TRUE(desk.WaitForScreen(
      [](const VtScreen& screen) {
        return screen.Contains("no-such-editor: command not found, exit status 127") &&
               MainScreenShown(screen);
      },
      "the notice over the main screen"));
  desk.Type(" ");
  ASSERT_TRUE(desk.WaitForScreen(Row17Blank, "row 17 blank again"));
  desk.Press(Key::kUp);
  ASSERT_TRUE(desk.WaitForValue(kFrequencySpot, "0145.011000"));
  ASSERT_NO_FATAL_FAILURE(LeaveWithEsc());
}

// The default editor, EDLIN, is a DOS program that Linux does not have: E
// opens the database in the user's own editor, and the settings keep EDLIN.
TEST_F(DatabaseJourney, DefaultEditorGivesWayToTheUsersOwn) {
  // The editor notes what it was given, and where.
  desk.WriteFile("my-editor", "#!/bin/sh\nprintf '%s|%s\\n' \"$PWD\" \"$*\" > EDITED\n");
  ASSERT_EQ(chmod(desk.PathOf("my-editor").c_str(), 0755), 0);
  ASSERT_TRUE(desk.StartReceiver());
  desk.Start(25, 80, {"VISUAL=./my-editor", "EDITOR=no-such-editor"});
  ASSERT_TRUE(desk.WaitForMainScreen());

  desk.Type("e");
  ASSERT_TRUE(desk.WaitForScreen(
      [&](const VtScreen& screen) {
        return desk.FileExists("EDITED") && desk.ReadFile("EDITED").ends_with("\n") &&
               MainScreenShown(screen);
      },
      "the editor run and the main screen back"));
  EXPECT_EQ(desk.ReadFile("EDITED"), desk.Directory() + "|RCVDESK.DB\n");
  EXPECT_TRUE(Row17Blank(desk.Screen()));
  ASSERT_NO_FATAL_FAILURE(LeaveWithEsc());
  EXPECT_EQ(Lines(desk.ReadFile("RCVDESK.CFG"))[4], "EDLIN");
}

}  // namespace
}  // namespace e2e
