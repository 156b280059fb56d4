// The real program killed with SIGKILL while it saves its settings at the
// exit: at the points where a save is most fragile (temporary file created,
// half written, synced, renamed) and at random moments of a slowed save.
// Every time RCVDESK.CFG must be the whole old file or the whole new one,
// and the next start clears away what the killed save left behind.
// RCVDESK_CRASH_TRIES sets the number of random kills inside the save
// (default 8); RCVDESK_CRASH_SEED replays the run whose seed it names.
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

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

bool IsTemporary(const std::string& name) {
  return name.rfind("RCVDESK.CFG.", 0) == 0 && name.size() > 16 &&
         name.compare(name.size() - 4, 4, ".tmp") == 0;
}

std::size_t TemporaryFiles(const std::string& directory) {
  std::size_t count = 0;
  for (const auto& e : std::filesystem::directory_iterator(directory)) {
    if (IsTemporary(e.path().filename().string())) ++count;
  }
  return count;
}

// What a crash left behind, as it is ten minutes later.
void AgeTemporaryFiles(const std::string& directory) {
  for (const auto& e : std::filesystem::directory_iterator(directory)) {
    if (!IsTemporary(e.path().filename().string())) continue;
    std::filesystem::last_write_time(
        e.path(), std::filesystem::file_time_type::clock::now() - std::chrono::minutes(11));
  }
}

// Follows a save in `directory` as it happens, from the writes to its
// temporary file, so that a kill can be aimed at a point of its writing.
class SaveWatch {
 public:
  explicit SaveWatch(std::string directory) : directory_(std::move(directory)) {
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ >= 0 &&
        inotify_add_watch(fd_, directory_.c_str(), IN_CREATE | IN_MODIFY | IN_MOVED_TO) < 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~SaveWatch() {
    if (fd_ >= 0) close(fd_);
  }
  SaveWatch(const SaveWatch&) = delete;
  SaveWatch& operator=(const SaveWatch&) = delete;

  bool ok() const { return fd_ >= 0; }

  // Until the temporary file holds `bytes` (true), or the save has put
  // its file in place before it did (false).
  bool WaitForWritten(std::size_t bytes) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      alignas(inotify_event) char events[8192];
      const ssize_t n = read(fd_, events, sizeof events);
      for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(events + at);
        const std::string name = e->len > 0 ? e->name : "";
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        if ((e->mask & IN_MOVED_TO) && name == "RCVDESK.CFG") return false;
        struct stat info {};
        if (IsTemporary(name) && stat((directory_ + "/" + name).c_str(), &info) == 0 &&
            static_cast<std::size_t>(info.st_size) >= bytes) {
          return true;
        }
      }
    }
    ADD_FAILURE() << "the save never wrote " << bytes << " bytes";
    return false;
  }

 private:
  std::string directory_;
  int fd_ = -1;
};

class SaveCrashTest : public JourneyFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(desk.StartReceiver());
    // The new file: what a whole save of the old settings writes.
    desk.WriteFile("RCVDESK.CFG", old_);
    desk.Start();
    ASSERT_TRUE(desk.WaitForMainScreen());
    ASSERT_NO_FATAL_FAILURE(LeaveWithEsc());
    new_ = desk.ReadFile("RCVDESK.CFG");
    ASSERT_NE(new_, old_);
    ASSERT_EQ(new_.size(), old_.size());  // only the values of lines 6 and 11 differ
  }

  // Starts with the old settings and `environment`.
  void StartWithOldSettings(const std::vector<std::string>& environment) {
    desk.WriteFile("RCVDESK.CFG", old_);
    std::filesystem::remove(desk.PathOf("RCVDESK.HOOK"));
    desk.Start(25, 80, environment);
    ASSERT_TRUE(desk.WaitForMainScreen());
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
    ASSERT_NO_FATAL_FAILURE(LeaveWithEsc());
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
    ASSERT_NO_FATAL_FAILURE(StartWithOldSettings({std::string("RCVDESK_SAVE_HOOK=") + c.point}));
    desk.Press(Key::kEscape);
    ASSERT_TRUE(desk.WaitForScreen([&](const VtScreen&) { return desk.FileExists("RCVDESK.HOOK"); },
                                   "the save's stop"));
    EXPECT_EQ(desk.ReadFile("RCVDESK.HOOK"), c.point);
    ASSERT_NO_FATAL_FAILURE(Kill());
    EXPECT_EQ(Settings(), c.expected);
    EXPECT_EQ(TemporaryFiles(desk.Directory()), c.temporaries);
    ASSERT_NO_FATAL_FAILURE(RestartCleansUp());
  }
}

// Each kill is aimed at a random point of the slowed save's writing: once
// its temporary file holds that many bytes.  A kill that still comes too
// late (the new file already in place) counts for nothing, and another
// follows, until the wanted number have landed inside the save.
TEST_F(SaveCrashTest, KilledAtRandomMomentsOfTheSave) {
#ifndef RCV_TEST_HOOKS
  GTEST_SKIP() << "built without the save's test hooks";
#endif
  int wanted = 8;
  if (const char* n = std::getenv("RCVDESK_CRASH_TRIES")) wanted = std::atoi(n);
  unsigned seed = std::random_device{}();
  if (const char* s = std::getenv("RCVDESK_CRASH_SEED")) seed = std::strtoul(s, nullptr, 10);
  std::printf("seed %u (RCVDESK_CRASH_SEED=%u repeats this run)\n", seed, seed);
  SCOPED_TRACE("RCVDESK_CRASH_SEED=" + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::size_t> written(0, new_.size() - 1);
  int inside = 0;
  int late = 0;
  for (int kill = 0; inside < wanted && kill < 3 * wanted; ++kill) {
    const std::size_t bytes = written(random);
    SCOPED_TRACE("kill once " + std::to_string(bytes) + " bytes are written");
    ASSERT_NO_FATAL_FAILURE(StartWithOldSettings({"RCVDESK_SAVE_HOOK=slow"}));
    SaveWatch watch(desk.Directory());
    ASSERT_TRUE(watch.ok());
    desk.Press(Key::kEscape);
    watch.WaitForWritten(bytes);
    ASSERT_NO_FATAL_FAILURE(Kill());
    // A temporary file left behind: the kill came before the rename, and
    // the old file must be whole; after it, the new one.
    const bool in_save = TemporaryFiles(desk.Directory()) > 0;
    EXPECT_EQ(Settings(), in_save ? "old" : "new");
    (in_save ? inside : late)++;
    ASSERT_NO_FATAL_FAILURE(RestartCleansUp());
  }
  std::printf("%d kills inside the save, %d after it\n", inside, late);
  EXPECT_EQ(inside, wanted) << late << " kills came after the save";
}

}  // namespace
}  // namespace e2e
