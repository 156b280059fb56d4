// The real program killed with SIGKILL while it saves its settings at the
// exit: at the points where a save is most fragile (temporary file created,
// half written, synced, renamed) and at random moments of a slowed save.
// Every time RCVDESK.CFG must be the whole old file or the whole new one,
// and the next start clears away what the killed save left behind.
// RCVDESK_CRASH_TRIES sets the number of random kills (default 8).
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "journey_fixture.h"

namespace e2e {
namespace {

// Old settings with every channel in use, so that the save takes a while and
// differs from the new file (the receiver reports another frequency and mode
// than the file holds).
std::string OldSettings() {
  std::string text =
      "1\r\n1200\r\n1\r\nRCVDESK.DB\r\nEDLIN\r\n0430.000000\r\n0148.000000\r\n0144.000000\r\n"
      "0001.0\r\n01\r\n4\r\n 1 \r\n";
  for (int n = 1; n <= 99; ++n) {
    char freq[16];
    std::snprintf(freq, sizeof freq, "%04d.500000", 100 + n);
    text += " " + std::to_string(n) + " " + freq + "\r\n2\r\n";
    text += "Channel " + std::to_string(n) + std::string(80 - 8 - std::to_string(n).size(), '.') +
            "\r\n";
  }
  return text;
}

bool IsTemporaryFile(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  return name.rfind("RCVDESK.CFG.", 0) == 0 && name.size() > 16 &&
         name.compare(name.size() - 4, 4, ".tmp") == 0;
}

std::size_t TemporaryFiles(const std::string& directory) {
  std::size_t count = 0;
  for (const auto& e : std::filesystem::directory_iterator(directory)) {
    if (IsTemporaryFile(e.path())) ++count;
  }
  return count;
}

// What a crash left behind, as it is ten minutes later.
void AgeTemporaryFiles(const std::string& directory) {
  for (const auto& e : std::filesystem::directory_iterator(directory)) {
    if (!IsTemporaryFile(e.path())) continue;
    std::filesystem::last_write_time(
        e.path(), std::filesystem::file_time_type::clock::now() - std::chrono::minutes(11));
  }
}

class SaveCrashTest : public JourneyFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(desk.StartReceiver());
    // The new file: what a whole save of the old settings writes.
    desk.WriteFile("RCVDESK.CFG", old_);
    desk.Start();
    ASSERT_TRUE(desk.WaitForMainScreen());
    LeaveWithEsc();
    new_ = desk.ReadFile("RCVDESK.CFG");
    ASSERT_NE(new_, old_);
    ASSERT_EQ(new_.size(), old_.size());  // only the values of lines 6 and 11 differ
  }

  // Starts with the old settings and `environment`, presses Esc.
  void StartAndLeave(const std::vector<std::string>& environment) {
    desk.WriteFile("RCVDESK.CFG", old_);
    std::filesystem::remove(desk.PathOf("RCVDESK.HOOK"));
    desk.Start(25, 80, environment);
    ASSERT_TRUE(desk.WaitForMainScreen());
    desk.Press(Key::kEscape);
  }

  void Kill() {
    desk.Signal(SIGKILL);
    ASSERT_TRUE(desk.WaitForExit());
  }

  // The file is whole, old or new; returns which ("old", "new", "torn").
  std::string Settings() {
    const std::string now = desk.ReadFile("RCVDESK.CFG");
    return now == old_ ? "old" : now == new_ ? "new" : "torn";
  }

  // A start after the crash, once the temporary files have aged past the
  // 10 minutes a save may take, clears them away; Esc saves.
  void RestartCleansUp() {
    AgeTemporaryFiles(desk.Directory());
    desk.Start();
    ASSERT_TRUE(desk.WaitForMainScreen());
    EXPECT_EQ(TemporaryFiles(desk.Directory()), 0u);
    LeaveWithEsc();
    EXPECT_EQ(desk.ReadFile("RCVDESK.CFG"), new_);
  }

  const std::string old_ = OldSettings();
  std::string new_;
};

TEST_F(SaveCrashTest, KilledAtEachPointOfTheSave) {
#ifndef RCV_TEST_HOOKS
  GTEST_SKIP() << "built without the save's test hooks";
#endif
  struct Case {
    const char* point;
    const char* expected;
    std::size_t temporaries;
  };
  for (const Case c : {Case{"created", "old", 1}, Case{"half", "old", 1}, Case{"synced", "old", 1},
                       Case{"renamed", "new", 0}}) {
    SCOPED_TRACE(c.point);
    StartAndLeave({std::string("RCVDESK_SAVE_HOOK=") + c.point});
    ASSERT_TRUE(desk.WaitForScreen([&](const VtScreen&) { return desk.FileExists("RCVDESK.HOOK"); },
                                   "the save's stop"));
    EXPECT_EQ(desk.ReadFile("RCVDESK.HOOK"), c.point);
    Kill();
    EXPECT_EQ(Settings(), c.expected);
    EXPECT_EQ(TemporaryFiles(desk.Directory()), c.temporaries);
    RestartCleansUp();
  }
}

TEST_F(SaveCrashTest, KilledAtRandomMomentsOfTheSave) {
  int tries = 8;
  if (const char* n = std::getenv("RCVDESK_CRASH_TRIES")) tries = std::atoi(n);
  std::mt19937 random(std::random_device{}());
  // Esc takes up to 50 ms to be told from an escape sequence, and the slowed
  // save about as long again: kills from 0 to 200 ms cover before, during
  // and after it.
  std::uniform_int_distribution<int> delay_us(0, 200000);
  int old_count = 0;
  int new_count = 0;
  int mid_save = 0;  // kills that left a temporary file: inside the save
  for (int i = 0; i < tries; ++i) {
    const int delay = delay_us(random);
    SCOPED_TRACE("kill " + std::to_string(delay) + " us after Esc");
    StartAndLeave({"RCVDESK_SAVE_HOOK=slow"});
    std::this_thread::sleep_for(std::chrono::microseconds(delay));
    Kill();
    const std::string found = Settings();
    EXPECT_NE(found, "torn");
    (found == "old" ? old_count : new_count)++;
    if (TemporaryFiles(desk.Directory()) > 0) ++mid_save;
    RestartCleansUp();
  }
  std::printf("%d kills: %d left the old file, %d the new one; %d inside the save\n", tries,
              old_count, new_count, mid_save);
}

}  // namespace
}  // namespace e2e
