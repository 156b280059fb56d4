/*
 * Runs a program on a pseudo-terminal for the end-to-end tests. The constructor opens the terminal
 * at the requested size, adjusts its modes, and forks a child that becomes a session leader with
 * the slave side as its controlling terminal and stdio, then execs with an edited environment. The
 * parent reads the child's output through the non-blocking master with Drain and types with Write.
 * Signal, Ended and Stop manage the child's lifetime, and Stop drains output while it waits.
 * Printable escapes bytes for readable failure messages.
 */
#include "pty_child.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace e2e {

namespace {

// Copies the current environment, then applies each change in order: "NAME=value" replaces every
// NAME entry and a bare "NAME" only removes them. For example, "TERM=vt100" drops the inherited
// TERM and appends the new one.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& changes) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  for (const std::string& change : changes) {
    const std::string name = change.substr(0, change.find('='));
    std::erase_if(
        env, [&](const std::string& v) { return v.compare(0, name.size() + 1, name + "=") == 0; });
    if (change.find('=') != std::string::npos) env.push_back(change);
  }
  return env;
}

// Points into the strings' own buffers and ends with nullptr as execve needs, so `texts` must
// outlive the result and must not be resized.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (std::string& t : texts) out.push_back(t.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

PtyChild::PtyChild(const std::vector<std::string>& argv, const std::string& directory,
                   const PtyOptions& options) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options.rows);
  size.ws_col = static_cast<unsigned short>(options.columns);
  // Passing the size here lets the child read its rows and columns from its first ioctl.
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
    throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
  }
  termios modes{};
  tcgetattr(slave_, &modes);
  modes.c_iflag |= IUTF8;
  if (options.quiet_lines) {
    modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL | ISIG);
    modes.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
  }
  tcsetattr(slave_, TCSANOW, &modes);
  // Records the modes as actually applied, which may differ from those requested.
  tcgetattr(slave_, &initial_modes_);
  // Non-blocking, so Drain stops at EAGAIN instead of waiting for more output.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);

  // Everything the child needs is prepared before fork().
  std::vector<std::string> args = argv;
  std::vector<std::string> env = ChildEnvironment(options.environment);
  std::vector<char*> arg_pointers = Pointers(args);
  std::vector<char*> env_pointers = Pointers(env);
  const int slave = slave_;

  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  if (pid_ == 0) {
    // setsid makes the child a new session and process-group leader, which is why Stop can kill
    // the whole group with -pid_.
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    // An ignored SIGPIPE would survive execve, so the default is restored for the program.
    signal(SIGPIPE, SIG_DFL);
    // Exit codes 126 and 127 tell a failed chdir from a failed exec when exit_code_ is read.
    if (chdir(directory.c_str()) != 0) _exit(126);
    execve(arg_pointers[0], arg_pointers.data(), env_pointers.data());
    const char message[] = "exec failed\n";
    (void)!write(2, message, sizeof message - 1);
    _exit(127);
  }
}

PtyChild::~PtyChild() {
  Stop();
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
}

// Returns the number of bytes appended in this call, which may be zero.
std::size_t PtyChild::Drain(std::string& out) {
  std::size_t total = 0;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n > 0) {
      out.append(buffer, static_cast<std::size_t>(n));
      total += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return total;  // EAGAIN, or EIO once nothing holds the terminal
  }
}

// Waits up to 100 ms for room whenever the master is full, and gives up on the rest after any
// other error.
void PtyChild::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      pollfd p{master_, POLLOUT, 0};
      poll(&p, 1, 100);
    } else {
      return;
    }
  }
}

// Polling the terminal's slave side first moves what the master wrote
// into its input queue, so the answer does not lag behind a write.
bool PtyChild::InputPending() const {
  pollfd p{slave_, POLLIN, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
}

void PtyChild::Resize(int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ioctl(master_, TIOCSWINSZ, &size);
}

void PtyChild::Signal(int signal_number) {
  if (!ended_ && pid_ > 0) kill(pid_, signal_number);
}

// Reaps without blocking: a normal exit keeps its status, and a signal maps to 128 plus its
// number, so SIGKILL gives 137. ECHILD means there is no longer a child to wait for.
bool PtyChild::Ended() {
  if (ended_ || pid_ <= 0) return true;
  int status = 0;
  const pid_t r = waitpid(pid_, &status, WNOHANG);
  if (r == pid_) {
    ended_ = true;
    exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  } else if (r < 0 && errno == ECHILD) {
    ended_ = true;
  }
  return ended_;
}

termios PtyChild::Modes() const {
  termios modes{};
  tcgetattr(slave_, &modes);
  return modes;
}

// Asks politely first, keeping output flowing so the child cannot block on a full terminal, and
// kills the group only after ten seconds.
void PtyChild::Stop(std::string* out) {
  if (pid_ <= 0) return;
  std::string discarded;
  std::string& sink = out != nullptr ? *out : discarded;
  if (!Ended()) {
    kill(pid_, SIGTERM);
    // Sanitizer builds can take a while to write their reports and go.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!Ended() && std::chrono::steady_clock::now() < deadline) {
      pollfd p{master_, POLLIN, 0};
      poll(&p, 1, 20);
      Drain(sink);
    }
  }
  if (!Ended()) {
    // Whatever the program started (an editor, a shell) goes with it.
    kill(-pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    ended_ = true;
    exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  Drain(sink);
}

// Keeps newlines and printable ASCII, so an escape byte shows as \x1B.
std::string Printable(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == '\n' || (c >= 32 && c < 127)) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

}  // namespace e2e
