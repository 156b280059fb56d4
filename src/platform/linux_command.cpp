#include "platform/linux_command.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/platform.h"

namespace rcv {
namespace {

// The program's error number for a shell that could not be started.
int StartErrorNumber(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: return 53;  // File not found
    case EACCES:
    case EPERM: return 70;  // Permission denied
    default: return 7;      // Out of memory
  }
}

}  // namespace

bool ProgramOnPath(const std::string& name) {
  const auto runnable = [](const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
  };
  if (name.empty()) return false;
  if (name.find('/') != std::string::npos) return runnable(name);
  const char* path = std::getenv("PATH");
  const std::string directories = path != nullptr ? path : "/bin:/usr/bin";
  std::size_t start = 0;
  for (;;) {
    const std::size_t colon = directories.find(':', start);
    std::string directory = directories.substr(start, colon - start);
    // An empty entry is the current directory.  (One character assigned: a
    // literal trips GCC 12's -Wrestrict.)
    if (directory.empty()) directory.assign(1, '.');
    if (runnable(directory + "/" + name)) return true;
    if (colon == std::string::npos) return false;
    start = colon + 1;
  }
}

int RunShellCommand(const std::string& line, const std::string& argument,
                    const std::function<void(int)>& await) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction old_int {
  }, old_quit{};
  sigaction(SIGINT, &ignore, &old_int);
  sigaction(SIGQUIT, &ignore, &old_quit);
  auto restore = [&] {
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
  };

  // The child reports a failed exec through this pipe; it closes unused on
  // a successful one.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    restore();
    throw ProgramError{StartErrorNumber(errno)};
  }
  const pid_t pid = fork();
  if (pid < 0) {
    const int error = errno;
    close(report[0]);
    close(report[1]);
    restore();
    throw ProgramError{StartErrorNumber(error)};
  }
  if (pid == 0) {
    // The shell gets the dispositions the program found (handlers reset
    // themselves across exec, an ignored signal would stay ignored).
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    close(report[0]);
    execl("/bin/sh", "sh", "-c", line.c_str(), "rcvdesk", argument.c_str(),
          static_cast<char*>(nullptr));
    const int error = errno;
    [[maybe_unused]] ssize_t w = write(report[1], &error, sizeof error);
    _exit(127);
  }
  close(report[1]);
  int exec_error = 0;
  ssize_t got;
  do {
    got = read(report[0], &exec_error, sizeof exec_error);
  } while (got < 0 && errno == EINTR);
  close(report[0]);

  if (await) {
    // A descriptor of the child that polls readable once it has ended.
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd >= 0) {
      await(pidfd);
      close(pidfd);
    }
  }
  int status = 0;
  pid_t r;
  do {
    r = waitpid(pid, &status, 0);
  } while (r < 0 && errno == EINTR);
  restore();
  if (got == static_cast<ssize_t>(sizeof exec_error))
    throw ProgramError{StartErrorNumber(exec_error)};
  if (r < 0) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace rcv
