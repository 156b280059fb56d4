#include "core/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "library/cp437_text.h"
#include "platform/platform.h"

namespace rcv {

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

bool PathExists(const std::string& name) {
  struct stat st {};
  return ::lstat(name.c_str(), &st) == 0;
}

std::string ReadWholeFile(const std::string& name) {
  // Non-blocking, so that a name that turns out to be a FIFO cannot hang us.
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) throw ProgramError{FileErrorNumber(errno, false)};
  std::string bytes;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      throw ProgramError{FileErrorNumber(error, false)};
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return bytes;
}

namespace {

// The system's words for an error number (translated under some locales).
std::string Reason(int error) { return Cp437FromUtf8(std::strerror(error)); }

}  // namespace

std::string EditableFileProblem(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return errno == ENOENT ? "" : Reason(errno);
  if (S_ISDIR(info.st_mode)) return Reason(EISDIR);
  return S_ISREG(info.st_mode) ? "" : "not a regular file";
}

FileReader::~FileReader() {
  if (fd_ >= 0) ::close(fd_);
}

std::string FileReader::Open(const std::string& path) {
  if (fd_ >= 0) ::close(fd_);
  // Non-blocking, so that a name that turns out to be a FIFO cannot hang us.
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd_ < 0) return Reason(errno);
  struct stat info {};
  std::string problem;
  if (::fstat(fd_, &info) != 0) {
    problem = Reason(errno);
  } else if (S_ISDIR(info.st_mode)) {
    problem = Reason(EISDIR);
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
    problem = Reason(errno);
    return 0;
  }
}

}  // namespace rcv
