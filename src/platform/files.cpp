#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>

#include "library/cp437_text.h"
#include "library/unicode_text.h"
#include "platform/platform.h"

namespace rcv {

bool FileExists(const std::string& name) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  // A directory opens here but cannot be read as a file.
  struct stat info {};
  const bool readable = ::fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode);
  ::close(fd);
  return readable;
}

int FileErrorNumber(int error, bool creating) {
  switch (error) {
    case ENOENT: return creating ? 76 : 53;  // Path not found / File not found
    case ENOTDIR: return 76;                 // Path not found
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return 61;  // Disk full
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY: return 70;       // Permission denied
    case ENAMETOOLONG: return 64;  // Bad file name
    case EMFILE:
    case ENFILE: return 67;  // Too many files
    case ENOMEM: return 7;   // Out of memory
    case EIO: return 72;     // Disk-media error
    default: return 75;      // Path/File access error (a directory, EBUSY, ...)
  }
}

ProgramError FileError(const std::string& name, int error, bool creating) {
  return ProgramError{FileErrorNumber(error, creating), name, error};
}

namespace {

// Text the C library gives in the locale's character set, as UTF-8.
std::string TextFromLocale(const char* text) {
  const std::string_view bytes(text);
  if (IsUtf8(bytes)) return TextFromBytes(bytes);
  std::string out;
  std::mbstate_t state{};
  for (std::size_t at = 0; at < bytes.size();) {
    wchar_t wide = 0;
    const std::size_t used = std::mbrtowc(&wide, bytes.data() + at, bytes.size() - at, &state);
    if (used == 0 || used > bytes.size() - at) {  // a byte the locale does not know
      out += '?';
      state = std::mbstate_t{};
      ++at;
      continue;
    }
    AppendUtf8(out, static_cast<char32_t>(wide));
    at += used;
  }
  return TextFromBytes(out);
}

}  // namespace

std::string SystemReason(int error) { return TextFromLocale(std::strerror(error)); }

bool PathExists(const std::string& name) {
  struct stat st {};
  return ::lstat(name.c_str(), &st) == 0;
}

std::string ReadWholeFile(const std::string& name) {
  // Non-blocking, so that a name that turns out to be a FIFO cannot hang us.
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) throw FileError(name, errno, false);
  // A device such as /dev/zero never ends: only a regular file is read whole.
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const int error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    throw FileError(name, error, false);
  }
  std::string bytes;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      throw FileError(name, error, false);
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return bytes;
}

namespace {

// Test builds can stop a save at a named point ("created", "half",
// "synced", "renamed": the file RCVDESK.HOOK then names the point and the
// process sleeps until it is killed), or slow its writing ("slow"), so that
// a crash test can kill it there.  Release builds have no such points.
#ifdef RCV_TEST_HOOKS
const char* SaveHook() {
  const char* hook = std::getenv("RCVDESK_SAVE_HOOK");
  return hook != nullptr ? hook : "";
}
void SavePoint(const std::string& point) {
  if (point != SaveHook()) return;
  const int fd = ::open("RCVDESK.HOOK", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd >= 0) {
    [[maybe_unused]] const ssize_t n = ::write(fd, point.data(), point.size());
    ::close(fd);
  }
  for (;;) ::pause();
}
bool SlowSave() { return std::string(SaveHook()) == "slow"; }
#else
void SavePoint(const std::string&) {}
bool SlowSave() { return false; }
#endif

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    std::size_t chunk = bytes.size();
    if (SlowSave()) {
      chunk = std::min<std::size_t>(chunk, 64);
      ::usleep(200);
    }
    const ssize_t n = ::write(fd, bytes.data(), chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The two halves, with the "half" point between them.
bool WriteInHalves(int fd, std::string_view bytes) {
  const std::size_t half = bytes.size() / 2;
  if (!WriteAll(fd, bytes.substr(0, half))) return false;
  SavePoint("half");
  return WriteAll(fd, bytes.substr(half));
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Where the temporary files of saves of `file` go, as directory prefix.
std::string TemporaryPrefix(const std::string& file) {
  return file.find('/') == std::string::npos ? std::string() : DirectoryOf(file) + "/";
}

// Makes a rename survive a power cut.  The new file is complete and in
// place already, so a directory that cannot be synced is no failure.
void SyncDirectory(const std::string& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// A file the user made read-only: its owner may read it but not write it
// (a file of mode 000 is no choice of anyone's and is repaired), or, for a
// file of someone else's, we may not write it.
bool WriteProtected(const std::string& file, const struct stat& st) {
  if (st.st_uid == ::geteuid() || ::geteuid() == 0) {
    return (st.st_mode & S_IRUSR) != 0 && (st.st_mode & S_IWUSR) == 0;
  }
  return ::access(file.c_str(), W_OK) != 0;
}

// The old file's permissions on the new one, or for a file that is new the
// ones the umask left; in both cases readable and writable by its owner.
void KeepOwnerAccess(int fd, bool exists, mode_t mode) {
  if (exists) {
    ::fchmod(fd, mode);  // the umask may have taken bits away
    return;
  }
  struct stat st {};
  if (::fstat(fd, &st) == 0 && (st.st_mode & (S_IRUSR | S_IWUSR)) != (S_IRUSR | S_IWUSR)) {
    ::fchmod(fd, (st.st_mode & 07777) | S_IRUSR | S_IWUSR);
  }
}

// A new file beside `file`, not yet used by anyone; -1 with errno set when
// none can be made.
int CreateTemporary(const std::string& file, mode_t mode, std::string& name) {
  const std::string stem = file + "." + std::to_string(::getpid());
  for (int attempt = 0;; ++attempt) {
    name = stem + "-" + std::to_string(attempt) + ".tmp";
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST || attempt == 99) return fd;
  }
}

// Overwrites the file where it stands, for a directory that takes no new
// files.  Not crash-safe, but it is the one way to keep the run.
void RewriteInPlace(const std::string& file, std::string_view bytes, bool exists, mode_t mode) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, mode);
  if (fd < 0) throw FileError(file, errno, true);
  KeepOwnerAccess(fd, exists, mode);  // best effort: only the owner may
  int error = 0;
  if (::ftruncate(fd, 0) != 0 || !WriteInHalves(fd, bytes) || ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) throw FileError(file, error, true);
}

// "<base>.<digits>-<digits>.tmp": the process id, when `entry` is one of
// the temporary files of `base`; 0 otherwise.
long TemporaryOwner(const std::string& entry, const std::string& base) {
  const std::string prefix = base + ".";
  const std::string suffix = ".tmp";
  if (entry.size() <= prefix.size() + suffix.size()) return 0;
  if (entry.compare(0, prefix.size(), prefix) != 0) return 0;
  if (entry.compare(entry.size() - suffix.size(), suffix.size(), suffix) != 0) return 0;
  const std::string middle =
      entry.substr(prefix.size(), entry.size() - prefix.size() - suffix.size());
  const std::size_t dash = middle.find('-');
  if (dash == std::string::npos || dash == 0 || dash + 1 == middle.size()) return 0;
  for (std::size_t i = 0; i < middle.size(); ++i) {
    if (i != dash && (middle[i] < '0' || middle[i] > '9')) return 0;
  }
  if (dash > 9) return 0;  // no process id is that long
  return std::stol(middle.substr(0, dash));
}

// A save writes its temporary file within seconds; one untouched for this
// long belongs to no save going on, whatever process has its number now
// (another pid namespace may have given it out again).
constexpr std::time_t kStaleAfter = 10 * 60;

bool Untouched(int directory, const char* name) {
  struct stat st {};
  if (::fstatat(directory, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  return std::time(nullptr) - st.st_mtime >= kStaleAfter;
}

bool ProcessRuns(long pid) {
  if (pid == ::getpid()) return false;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace

std::string LinkTarget(const std::string& name) {
  std::string path = name;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char buffer[4096];
    const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer - 1);
    if (n <= 0) return path;
    const std::string link(buffer, static_cast<std::size_t>(n));
    path = link[0] == '/' ? link : TemporaryPrefix(path) + link;
  }
  return path;  // a loop of links: the save fails on it with the reason
}

void ReplaceFile(const std::string& name, std::string_view bytes) {
  const std::string file = LinkTarget(name);
  struct stat old {};
  const bool exists = ::stat(file.c_str(), &old) == 0;
  // A FIFO, a device or a directory is never replaced by a file.
  if (exists && !S_ISREG(old.st_mode)) {
    throw FileError(file, S_ISDIR(old.st_mode) ? EISDIR : EINVAL, true);
  }
  if (exists && WriteProtected(file, old)) throw FileError(file, EACCES, true);
  // Keep the permissions the user gave it, but never lock its owner out.
  const mode_t mode = exists ? (old.st_mode & 07777) | S_IRUSR | S_IWUSR : 0666;

  std::string temporary;
  const int fd = CreateTemporary(file, mode, temporary);
  if (fd < 0) {
    const int error = errno;
    if (error == EACCES || error == EPERM || error == EROFS) {
      RewriteInPlace(file, bytes, exists, mode);
      return;
    }
    throw FileError(file, error, true);
  }
  SavePoint("created");
  KeepOwnerAccess(fd, exists, mode);
  int error = 0;
  if (!WriteInHalves(fd, bytes) || ::fsync(fd) != 0) error = errno;
  if (error == 0) SavePoint("synced");
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), file.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    throw FileError(file, error, true);
  }
  SavePoint("renamed");
  SyncDirectory(DirectoryOf(file));
}

void RemoveStaleTemporaries(const std::string& name) {
  const std::string file = LinkTarget(name);
  const std::string directory = DirectoryOf(file);
  const std::string base = BaseOf(file);
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    const long pid = TemporaryOwner(entry->d_name, base);
    if (pid <= 0 || ProcessRuns(pid) || !Untouched(::dirfd(dir), entry->d_name)) continue;
    ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

std::string EditableFileProblem(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return errno == ENOENT ? "" : SystemReason(errno);
  if (S_ISDIR(info.st_mode)) return SystemReason(EISDIR);
  return S_ISREG(info.st_mode) ? "" : "not a regular file";
}

FileReader::~FileReader() {
  if (fd_ >= 0) ::close(fd_);
}

std::string FileReader::Open(const std::string& path) {
  if (fd_ >= 0) ::close(fd_);
  // Non-blocking, so that a name that turns out to be a FIFO cannot hang us.
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd_ < 0) return SystemReason(errno);
  struct stat info {};
  std::string problem;
  if (::fstat(fd_, &info) != 0) {
    problem = SystemReason(errno);
  } else if (S_ISDIR(info.st_mode)) {
    problem = SystemReason(EISDIR);
  } else if (!S_ISREG(info.st_mode)) {
    problem = "not a regular file";
  }
  if (!problem.empty()) {
    ::close(fd_);
    fd_ = -1;
  }
  return problem;
}

std::size_t FileReader::Read(char* into, std::size_t size, std::string& problem) {
  for (;;) {
    const ssize_t n = ::read(fd_, into, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno == EINTR) continue;
    problem = SystemReason(errno);
    return 0;
  }
}

}  // namespace rcv
