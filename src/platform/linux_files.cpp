#include "platform/linux_files.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include "platform/files.h"

namespace rcv {

std::string LocalDateTimeText() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  char text[32] = "";
  if (localtime_r(&t, &local) != nullptr) {
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  }
  return text;
}

Platform::AppendResult AppendToExistingFile(const std::string& name, std::string_view bytes,
                                            std::string& reason) {
  const int fd = ::open(name.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return Platform::AppendResult::kNoFile;
    reason = SystemReason(errno);
    return Platform::AppendResult::kFailed;
  }
  // Where the file ended: a write cut short (a full disk) is taken back to
  // there, so that no partial line stays for the next one to run onto.
  struct stat before {};
  const bool sized = ::fstat(fd, &before) == 0;
  bool written = false;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      reason = n < 0 ? SystemReason(errno) : "nothing written";
      if (written && sized) {
        // The write's reason is the one to give, whether or not this works.
        [[maybe_unused]] const int cut = ::ftruncate(fd, before.st_size);
      }
      ::close(fd);
      return Platform::AppendResult::kFailed;
    }
    written = true;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  if (::close(fd) != 0) {
    reason = SystemReason(errno);
    return Platform::AppendResult::kFailed;
  }
  return Platform::AppendResult::kAppended;
}

}  // namespace rcv
