// Where the settings are saved: through a symbolic link, in a directory that
// takes no new files, over a read-only file, with odd permissions, and the
// temporary files an interrupted save leaves behind.  Permissions mean
// nothing to root, so those cases run in a child that has become the user
// 'nobody' when the tests run as root.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "platform/files.h"
#include "scratch_dir.h"

namespace rcv::test {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

// The names in a directory, sorted, links marked with '@'.
std::string Entries(const std::string& directory) {
  std::set<std::string> sorted;
  for (const auto& e : fs::directory_iterator(directory)) {
    sorted.insert(e.path().filename().string() + (fs::is_symlink(e.symlink_status()) ? "@" : ""));
  }
  std::string names;
  for (const auto& n : sorted) names += n + " ";
  return names;
}

unsigned Mode(const std::string& name) {
  struct stat st {};
  return ::stat(name.c_str(), &st) == 0 ? st.st_mode & 07777 : 07777;
}

// Runs `body` as a user without privileges and returns what it found wrong
// ("" when nothing).  As root: in a forked child that became 'nobody', with
// the scratch directory handed over to it.
std::string AsPlainUser(const ScratchDir& dir, const std::function<std::string()>& body) {
  if (::geteuid() != 0) return body();
  fs::permissions(dir.path(), fs::perms::all);
  if (::chown(dir.path().c_str(), kNobody, kNobody) != 0) return "cannot hand over the directory";
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return "no pipe";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipe_fds[0]);
    std::string result;
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
      result = "cannot become nobody";
    } else {
      result = body();
    }
    [[maybe_unused]] const ssize_t n = ::write(pipe_fds[1], result.data(), result.size());
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  std::string result;
  char buffer[512];
  ssize_t n;
  while ((n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0) result.append(buffer, n);
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status)) return "the child died: " + std::to_string(status) + " " + result;
  return result;
}

// A ProgramError's number and file, for comparing; "saved" when none came.
std::string TryReplace(const std::string& name, const std::string& bytes) {
  try {
    ReplaceFile(name, bytes);
    return "saved";
  } catch (const ProgramError& e) {
    return std::to_string(e.number) + " " + e.file;
  }
}

class SavePlaceTest : public ::testing::Test {
 protected:
  ScratchDir dir;
};

TEST_F(SavePlaceTest, SymbolicLinkIsFollowedToTheFileItNames) {
  fs::create_directory("keep");
  WriteFile("keep/real.cfg", "old");
  fs::create_symlink("keep/real.cfg", "RCVDESK.CFG");
  EXPECT_EQ(TryReplace("RCVDESK.CFG", "new"), "saved");
  EXPECT_TRUE(fs::is_symlink("RCVDESK.CFG"));
  EXPECT_EQ(ReadFile("keep/real.cfg"), "new");
  EXPECT_EQ(Entries("."), "RCVDESK.CFG@ keep ");
  EXPECT_EQ(Entries("keep"), "real.cfg ");

  // A link to a link, absolute, and a link whose file does not exist yet.
  fs::create_symlink(fs::absolute("RCVDESK.CFG"), "second");
  EXPECT_EQ(TryReplace("second", "newer"), "saved");
  EXPECT_EQ(ReadFile("keep/real.cfg"), "newer");
  fs::create_symlink("keep/later.cfg", "dangling");
  EXPECT_EQ(TryReplace("dangling", "first"), "saved");
  EXPECT_TRUE(fs::is_symlink("dangling"));
  EXPECT_EQ(ReadFile("keep/later.cfg"), "first");
}

TEST_F(SavePlaceTest, ReadOnlyDirectoryRewritesTheFileInPlace) {
  const std::string found = AsPlainUser(dir, [] {
    WriteFile("RCVDESK.CFG", "the old settings, longer than the new");
    ::chmod("RCVDESK.CFG", 0640);
    ::chmod(".", 0555);
    const std::string result = TryReplace("RCVDESK.CFG", "new");
    std::string wrong;
    if (result != "saved") wrong += "save: " + result + "; ";
    if (ReadFile("RCVDESK.CFG") != "new") wrong += "content: " + ReadFile("RCVDESK.CFG") + "; ";
    if (Mode("RCVDESK.CFG") != 0640) wrong += "mode " + std::to_string(Mode("RCVDESK.CFG"));
    if (Entries(".") != "RCVDESK.CFG ") wrong += "entries: " + Entries(".");
    // A directory that takes nothing and a file that is not there: the
    // failure names the file.
    ::unlink("RCVDESK.CFG");  // fails: the directory is read-only
    const std::string missing = TryReplace("OTHER.CFG", "x");
    if (missing != "70 OTHER.CFG") wrong += "missing: " + missing;
    ::chmod(".", 0755);
    return wrong;
  });
  EXPECT_EQ(found, "");
}

// What stands under the name and is no regular file (a FIFO, a device, a
// directory; directly or through a link) is never replaced by a file.
TEST_F(SavePlaceTest, NoRegularFileUnderTheNameIsLeftAsItIs) {
  ASSERT_EQ(::mkfifo("fifo", 0600), 0);
  fs::create_directory("folder");
  fs::create_symlink("fifo", "LINKED.CFG");
  for (const char* name : {"fifo", "LINKED.CFG", "folder"}) {
    SCOPED_TRACE(name);
    const std::string target = fs::is_symlink(name) ? "fifo" : name;
    EXPECT_EQ(TryReplace(name, "new"), "75 " + target);
    EXPECT_FALSE(fs::is_regular_file(target));
  }
  EXPECT_TRUE(fs::is_fifo("fifo"));
  EXPECT_TRUE(fs::is_directory("folder"));
  EXPECT_EQ(Entries("."), "LINKED.CFG@ fifo folder ");
}

// A file made read-only by its owner is left alone, for root as for anyone.
TEST_F(SavePlaceTest, ReadOnlyFileIsNotWritten) {
  auto check = [] {
    WriteFile("RCVDESK.CFG", "old");
    ::chmod("RCVDESK.CFG", 0444);
    std::string wrong;
    const std::string result = TryReplace("RCVDESK.CFG", "new");
    if (result != "70 RCVDESK.CFG") wrong += "save: " + result + "; ";
    if (ReadFile("RCVDESK.CFG") != "old") wrong += "content changed; ";
    if (Mode("RCVDESK.CFG") != 0444) wrong += "mode changed; ";
    if (Entries(".") != "RCVDESK.CFG ") wrong += "entries: " + Entries(".");
    ::unlink("RCVDESK.CFG");
    return wrong;
  };
  EXPECT_EQ(check(), "");
  EXPECT_EQ(AsPlainUser(dir, check), "");
}

// The saved file keeps the old file's permissions, but its owner can always
// read and write it (a mode of 000 would make every later start report a
// damaged file).
TEST_F(SavePlaceTest, SavedFileIsAlwaysReadableAndWritableByItsOwner) {
  const std::string found = AsPlainUser(dir, [] {
    struct Case {
      unsigned before, after;
    };
    std::string wrong;
    for (const Case c : {Case{0000, 0600}, Case{0640, 0640}, Case{0200, 0600}, Case{0604, 0604},
                         Case{0044, 0644}}) {
      WriteFile("RCVDESK.CFG", "old");
      ::chmod("RCVDESK.CFG", c.before);
      const std::string result = TryReplace("RCVDESK.CFG", "new");
      if (result != "saved" || ReadFile("RCVDESK.CFG") != "new" || Mode("RCVDESK.CFG") != c.after) {
        wrong += std::to_string(c.before) + ": " + result + " mode " +
                 std::to_string(Mode("RCVDESK.CFG")) + "; ";
      }
      ::unlink("RCVDESK.CFG");
    }
    // A new file under a umask that would take the owner's rights away.
    const mode_t old_mask = ::umask(0277);
    const std::string result = TryReplace("NEW.CFG", "new");
    ::umask(old_mask);
    if (result != "saved" || Mode("NEW.CFG") != 0600) {
      wrong += "new file: " + result + " mode " + std::to_string(Mode("NEW.CFG"));
    }
    return wrong;
  });
  EXPECT_EQ(found, "");
}

// A process id that no process has (a child that has ended and been reaped).
pid_t EndedProcess() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

TEST_F(SavePlaceTest, StaleTemporaryFilesOfExactlyOurPatternAreRemoved) {
  const std::string dead = std::to_string(EndedProcess());
  const std::string ours = std::to_string(::getpid());
  fs::create_directory("sub");
  const char* keep[] = {
      "RCVDESK.CFG",          // the settings themselves
      "RCVDESK.CFG.1-0.tmp",  // process 1 runs: a save going on
      "OTHER.CFG.X-0.tmp",
      "rcvdesk.cfg.DEAD-0.tmp",  // another name
      "RCVDESK.CFG.DEAD-0.tmp.bak",
      "RCVDESK.CFG.DEAD-.tmp",
      "RCVDESK.CFG.-0.tmp",
      "RCVDESK.CFG.DEAD-0x.tmp",
      "RCVDESK.CFG.DEAD0.tmp",
      "xRCVDESK.CFG.DEAD-0.tmp",
      "sub/RCVDESK.CFG.DEAD-0.tmp",  // another directory
  };
  const char* gone[] = {"RCVDESK.CFG.DEAD-0.tmp", "RCVDESK.CFG.DEAD-17.tmp",
                        "RCVDESK.CFG.OURS-0.tmp"};
  // Written within the last 10 minutes: a save may be going on in another
  // pid namespace, where the number belongs to a process we cannot see.
  const std::pair<const char*, int> recent[] = {{"RCVDESK.CFG.DEAD-3.tmp", 0},
                                                {"RCVDESK.CFG.DEAD-4.tmp", 9}};
  auto named = [&](std::string name) {
    for (const auto& [from, to] : {std::pair{"DEAD", dead}, std::pair{"OURS", ours}}) {
      const std::size_t at = name.find(from);
      if (at != std::string::npos) name.replace(at, 4, to);
    }
    return name;
  };
  for (const char* n : keep) WriteFile(named(n), "x");
  for (const char* n : gone) WriteFile(named(n), "x");
  for (const char* n : keep) AgeFile(named(n), 11);
  for (const char* n : gone) AgeFile(named(n), 11);
  for (const auto& [n, minutes] : recent) {
    WriteFile(named(n), "x");
    AgeFile(named(n), minutes);
  }
  RemoveStaleTemporaries("RCVDESK.CFG");
  for (const char* n : keep) EXPECT_TRUE(fs::exists(named(n))) << named(n);
  for (const char* n : gone) EXPECT_FALSE(fs::exists(named(n))) << named(n);
  for (const auto& [n, minutes] : recent) EXPECT_TRUE(fs::exists(named(n))) << named(n);

  // Through a link, the temporary files lie beside the file it names.
  WriteFile(named("sub/real.cfg.DEAD-2.tmp"), "x");
  AgeFile(named("sub/real.cfg.DEAD-2.tmp"), 11);
  fs::remove("RCVDESK.CFG");
  fs::create_symlink("sub/real.cfg", "RCVDESK.CFG");
  RemoveStaleTemporaries("RCVDESK.CFG");
  EXPECT_FALSE(fs::exists(named("sub/real.cfg.DEAD-2.tmp")));
  EXPECT_TRUE(fs::exists(named("sub/RCVDESK.CFG.DEAD-0.tmp")));
}

}  // namespace
}  // namespace rcv::test
