// The Linux platform without a terminal: key translation, quit requests by
// signal, sleeping in Wait, and the command interpreter.
#define NCURSES_WIDECHAR 1
#include "platform/linux_platform.h"

#include <curses.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/linux_files.h"
#include "platform/linux_terminal.h"
#include "scratch_dir.h"

namespace rcv::test {
namespace {

std::string Ext(int scan_code) { return std::string{'\0', static_cast<char>(scan_code)}; }

TEST(LinuxKeysTest, CursesKeyCodesBecomePcKeys) {
  const struct {
    int code;
    std::string key;
  } cases[] = {
      {KEY_UP, Ext(72)},    {KEY_DOWN, Ext(80)},  {KEY_LEFT, Ext(75)}, {KEY_RIGHT, Ext(77)},
      {KEY_PPAGE, Ext(73)}, {KEY_NPAGE, Ext(81)}, {KEY_HOME, Ext(71)}, {KEY_END, Ext(79)},
      {KEY_F(1), Ext(59)},  {KEY_F(10), Ext(68)}, {KEY_ENTER, "\r"},   {KEY_BACKSPACE, "\b"},
      {KEY_MOUSE, ""},      {KEY_F(20), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(KeyFromCode(c.code), c.key) << c.code;
}

TEST(LinuxKeysTest, TypedCharactersBecomeTheirUtf8) {
  const struct {
    char32_t c;
    std::string key;
  } cases[] = {
      {U'a', "a"},           {U'\x1b', "\x1b"}, {U'\r', "\r"}, {U'\n', "\r"},  {U'\x7f', "\b"},
      {U'\b', "\b"},         {U'\x03', "\x03"}, {U'\0', ""},   {U'é', "é"},    {U'Ł', "Ł"},
      {U'м', "м"},           {U'東', "東"},     {U'📻', "📻"},   {U'€', "€"},    {U'☺', "☺"},
      {U'\u0301', "\u0301"}, {U'\u009b', ""},   {0xD800, ""},  {0x110000, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KeyFromCharacter(c.c), c.key) << static_cast<unsigned>(c.c);
  }
}

class LinuxQuitTest : public ::testing::TestWithParam<int> {};

TEST_P(LinuxQuitTest, SignalRequestsQuitAndEndsWait) {
  const int signal_number = GetParam();
  struct sigaction before {};
  sigaction(signal_number, nullptr, &before);
  {
    LinuxPlatform platform;
    EXPECT_FALSE(platform.QuitRequested());
    raise(signal_number);
    EXPECT_TRUE(platform.QuitRequested());
    platform.Wait(Platform::kNoDeadline);  // returns at once
  }
  struct sigaction after {};
  sigaction(signal_number, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
  // A new platform starts without the old request.
  LinuxPlatform next;
  EXPECT_FALSE(next.QuitRequested());
}

INSTANTIATE_TEST_SUITE_P(Signals, LinuxQuitTest, ::testing::Values(SIGINT, SIGTERM, SIGHUP));

TEST(LinuxWaitTest, SleepsUntilTheDeadlineInOnePiece) {
  LinuxPlatform platform;
  for (double length : {0.0004, 0.05, 0.3}) {
    const double deadline = platform.Now() + length;
    const long before = platform.sleeps();
    platform.Wait(deadline);
    EXPECT_GE(platform.Now(), deadline);
    EXPECT_LE(platform.sleeps() - before, 2) << length;
  }
  const long before = platform.sleeps();
  platform.Wait(platform.Now() - 1);  // already passed
  EXPECT_EQ(platform.sleeps(), before);
}

// A poll that keeps failing (here: no descriptors allowed) makes the wait
// sleep in pieces until its deadline, not spin.
TEST(LinuxWaitTest, PollThatKeepsFailingDoesNotSpin) {
  LinuxPlatform platform;
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  rlimit none = limit;
  none.rlim_cur = 0;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
  const double deadline = platform.Now() + 0.3;
  const long before = platform.sleeps();
  platform.Wait(deadline);
  const double woke = platform.Now();
  const long sleeps = platform.sleeps() - before;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
  EXPECT_GE(woke, deadline);
  EXPECT_LE(sleeps, 8);  // pieces of a twentieth of a second
}

TEST(LinuxCommandTest, RunsThroughTheShellAndReturnsItsStatus) {
  ScratchDir dir;
  LinuxPlatform platform;
  const struct {
    std::string line;
    int status;
  } cases[] = {
      {"true", 0},
      {"exit 3", 3},
      {"nonexistent-editor-xyz RCVDESK.DB 2>/dev/null", 127},
      {"kill -TERM $$", 128 + SIGTERM},
      {"printf '%s' \"$0\" > shell.txt; echo  two  words > out.txt", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(platform.RunCommand(c.line, ""), c.status) << c.line;
  EXPECT_EQ(ReadFile("shell.txt"), "rcvdesk");  // the name in the shell's messages
  EXPECT_EQ(ReadFile("out.txt"), "two words\n");
}

// The argument is the line's "$1": the shell takes it as it is and never
// runs any part of it.
TEST(LinuxCommandTest, ArgumentReachesTheLineUnparsed) {
  ScratchDir dir;
  LinuxPlatform platform;
  const std::string arguments[] = {
      "RCVDESK.DB",
      "my stations.db",
      ";touch INJECTED;",
      "$(touch INJECTED)`touch INJECTED`",
      "' ; touch INJECTED ; '",
      "\" ; touch INJECTED ; \"\\",
      "-n",
      "",
  };
  for (const std::string& argument : arguments) {
    EXPECT_EQ(platform.RunCommand("printf '%s' \"$1\" > argument.txt", argument), 0);
    EXPECT_EQ(ReadFile("argument.txt"), argument);
  }
  EXPECT_FALSE(std::filesystem::exists("INJECTED"));
}

// As the shell looks a command up: along PATH, or by its path.
TEST(LinuxCommandTest, FindsProgramsAsTheShellWould) {
  ScratchDir dir;
  WriteFile("runnable", "#!/bin/sh\n");
  ASSERT_EQ(chmod("runnable", 0755), 0);
  WriteFile("plain", "text\n");
  std::filesystem::create_directory("folder");
  ASSERT_EQ(chmod("folder", 0755), 0);
  const char* old_path = std::getenv("PATH");
  const std::string saved = old_path != nullptr ? old_path : "";
  const struct {
    const char* path;
    const char* name;
    bool found;
  } cases[] = {
      {"/bin:/usr/bin", "sh", true},        {"/bin:/usr/bin", "no-such-program-here", false},
      {"/bin:/usr/bin", "runnable", false},  // not on PATH
      {"/nowhere:", "runnable", true},       // an empty entry is the current directory
      {"/nowhere:", "plain", false},         // not executable
      {"/nowhere:", "folder", false},        // not a file
      {"/nowhere", "./runnable", true},      // a path is taken as it is
      {"/nowhere", "./plain", false},       {"/nowhere", "", false},
  };
  for (const auto& c : cases) {
    setenv("PATH", c.path, 1);
    EXPECT_EQ(ProgramOnPath(c.name), c.found) << c.path << " " << c.name;
  }
  setenv("PATH", saved.c_str(), 1);
}

TEST(LinuxCommandTest, InterruptsGoToTheCommandNotTheProgram) {
  LinuxPlatform platform;
  // The shell interrupts the program's whole process group, itself included.
  EXPECT_EQ(platform.RunCommand("kill -INT $PPID; kill -INT $$", ""), 128 + SIGINT);
  EXPECT_FALSE(platform.QuitRequested());
  // Afterwards an interrupt is a quit request again.
  raise(SIGINT);
  EXPECT_TRUE(platform.QuitRequested());
}

TEST(LinuxFilesTest, AppendsOnlyToAFileThatExists) {
  ScratchDir dir;
  LinuxPlatform platform;
  std::string reason;
  EXPECT_EQ(platform.AppendToFile("LOG", "one\n", reason), Platform::AppendResult::kNoFile);
  EXPECT_FALSE(std::filesystem::exists("LOG"));
  WriteFile("LOG", "zero\n");
  EXPECT_EQ(platform.AppendToFile("LOG", "one\n", reason), Platform::AppendResult::kAppended);
  EXPECT_EQ(platform.AppendToFile("LOG", "two\n", reason), Platform::AppendResult::kAppended);
  EXPECT_EQ(ReadFile("LOG"), "zero\none\ntwo\n");
}

TEST(LinuxFilesTest, FailsAtOnceWithAReason) {
  ScratchDir dir;
  LinuxPlatform platform;
  std::filesystem::create_directory("DIR");
  ASSERT_EQ(mkfifo("FIFO", 0600), 0);
  WriteFile("READONLY", "");
  std::filesystem::permissions("READONLY", std::filesystem::perms::owner_read);
  for (const char* name : {"DIR", "FIFO"}) {
    std::string reason;
    // A FIFO nobody reads would block a plain open for ever.
    EXPECT_EQ(platform.AppendToFile(name, "x\n", reason), Platform::AppendResult::kFailed) << name;
    EXPECT_FALSE(reason.empty()) << name;
  }
  if (geteuid() != 0) {  // root writes anyway
    std::string reason;
    EXPECT_EQ(platform.AppendToFile("READONLY", "x\n", reason), Platform::AppendResult::kFailed);
    EXPECT_EQ(reason, "Permission denied");
  }
}

// The disk fills in the middle of a line (a file size limit stands in for
// it): the file is cut back to where it ended, so that no partial line
// stays for the next one to run onto.  In a child, as the limit is the
// process's.
TEST(LinuxFilesTest, LineCutShortByAFullDiskIsTakenBack) {
  ScratchDir dir;
  WriteFile("LOG", "earlier line\n");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{20, 20};  // room for 8 bytes more
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
    std::string reason;
    const auto result = AppendToExistingFile("LOG", std::string(40, 'x') + "\n", reason);
    _exit(result == Platform::AppendResult::kFailed && !reason.empty() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadFile("LOG"), "earlier line\n");
}

TEST(LinuxFilesTest, LocalDateTimeIsIso8601) {
  LinuxPlatform platform;
  const std::string t = platform.LocalDateTime();
  ASSERT_EQ(t.size(), 19u) << t;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char expected = i == 4 || i == 7 ? '-' : i == 10 ? 'T' : i == 13 || i == 16 ? ':' : '9';
    if (expected == '9') {
      EXPECT_TRUE(t[i] >= '0' && t[i] <= '9') << t;
    } else {
      EXPECT_EQ(t[i], expected) << t;
    }
  }
}

}  // namespace
}  // namespace rcv::test
