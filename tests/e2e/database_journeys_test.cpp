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

// A slow line may deliver the two bytes of "ü" in separate reads.
TEST_F(DatabaseJourney, CharacterWhoseBytesArriveApartIsTypedOnce) {
  ASSERT_NO_FATAL_FAILURE(SitDown());
  desk.Type("g");
  ASSERT_TRUE(desk.WaitForText("Search string: "));
  desk.SendBytes("z\xC3");
  ASSERT_TRUE(desk.WaitForKeysRead());
  desk.SendBytes(
      "\xBC\xE2\x82\xAC"
      "x");  // the euro sign: no such character here
  ASSERT_TRUE(
      desk.WaitForText("Search string: z\xC3\xBC"
                       "x "));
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
