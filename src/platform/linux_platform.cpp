#include "platform/linux_platform.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "platform/linux_clock.h"
#include "platform/linux_command.h"
#include "platform/linux_poll.h"

namespace rcv {
namespace {

// --- Signals: noted in flags, and a byte down a pipe wakes Wait. ---

volatile sig_atomic_t g_quit_signal = 0;
volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_continued = 0;
int g_wake[2] = {-1, -1};

constexpr int kWatchedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGCONT};
struct sigaction g_watch_previous[std::size(kWatchedSignals)];

void OnSignal(int signal_number) {
  const int saved = errno;
  if (signal_number == SIGWINCH) {
    g_resized = 1;
  } else if (signal_number == SIGCONT) {
    g_continued = 1;
  } else {
    g_quit_signal = 1;
  }
  const char byte = 0;
  [[maybe_unused]] ssize_t w = write(g_wake[1], &byte, 1);
  errno = saved;
}

void DrainWakePipe() {
  char buf[64];
  while (read(g_wake[0], buf, sizeof buf) > 0) {
  }
}

// Milliseconds for poll; rounded up so that a wait never ends just short of
// its deadline and spins.
int PollTimeout(double seconds) {
  constexpr double kLongest = 7 * 24 * 3600.0;
  if (seconds <= 0) return 0;
  return static_cast<int>(std::ceil(std::min(seconds, kLongest) * 1000.0));
}

}  // namespace

LinuxPlatform::LinuxPlatform() {
  if (pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) g_wake[0] = g_wake[1] = -1;
  g_quit_signal = 0;
  g_resized = 0;
  g_continued = 0;
  // Installed before curses starts, which then leaves these signals to us.
  struct sigaction action {};
  action.sa_handler = OnSignal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(kWatchedSignals); ++i) {
    sigaction(kWatchedSignals[i], &action, &g_watch_previous[i]);
  }
}

LinuxPlatform::~LinuxPlatform() {
  if (terminal_) {
    UpdateScreen();
    terminal_.reset();
  }
  for (std::size_t i = 0; i < std::size(kWatchedSignals); ++i) {
    sigaction(kWatchedSignals[i], &g_watch_previous[i], nullptr);
  }
  for (int& fd : g_wake) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

void LinuxPlatform::UseTerminal(std::unique_ptr<Terminal> terminal) {
  terminal_ = std::move(terminal);
  terminal_gone_ = false;
}

void LinuxPlatform::Collect() const {
  if (!terminal_ || terminal_gone_) return;
  if (g_continued) {
    g_continued = 0;
    terminal_->Resume();
  }
  if (g_resized) {
    g_resized = 0;
    terminal_->Resized();
  }
  terminal_->ReadKeys(keys_, kMaxPendingKeys, quit_typed_);
}

void LinuxPlatform::UpdateScreen() {
  if (terminal_ && !terminal_gone_) terminal_->Update(screen_);
}

// Keys typed while the screen cannot be seen wait until it can: they are
// then read as typed.
bool LinuxPlatform::KeysHeld() const {
  return terminal_ && !terminal_gone_ && terminal_->TooSmall();
}

std::string LinuxPlatform::ReadKey() {
  Collect();
  if (keys_.empty() || KeysHeld()) {
    UpdateScreen();
    return {};
  }
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

double LinuxPlatform::Now() const { return MonotonicSeconds(); }

bool LinuxPlatform::QuitRequested() const {
  Collect();
  return g_quit_signal || quit_typed_ || terminal_gone_;
}

void LinuxPlatform::Wait(double deadline) { WaitFor(deadline, true); }

void LinuxPlatform::WaitSerial(double deadline) { WaitFor(deadline, false); }

// Keys typed while `keys` is false are collected (a Ctrl-C among them still
// ends the wait) and stay queued for the next read.
void LinuxPlatform::WaitFor(double deadline, bool keys) {
  std::vector<pollfd> fds;
  for (;;) {
    if (QuitRequested() || (keys && !keys_.empty() && !KeysHeld())) return;
    if (server_ && server_->HasEvents()) return;
    serial_.Service();
    if (serial_.HasKeptBytes()) return;
    const double now = Now();
    if (now >= deadline) return;
    UpdateScreen();

    fds.clear();
    int terminal_index = -1;
    int serial_index = -1;
    if (g_wake[0] >= 0) fds.push_back(pollfd{g_wake[0], POLLIN, 0});
    if (terminal_ && !terminal_gone_) {
      terminal_index = static_cast<int>(fds.size());
      fds.push_back(pollfd{terminal_->InputFd(), POLLIN, 0});
    }
    if (serial_.PollFd() >= 0) {
      serial_index = static_cast<int>(fds.size());
      fds.push_back(pollfd{serial_.PollFd(), POLLIN, 0});
    }
    const std::size_t server_index = fds.size();
    if (server_) server_->AddPollFds(fds);
    ++sleeps_;
    const int ready = PollOrPause(fds.data(), fds.size(),
                                  PollTimeout(std::min(deadline, serial_.RetryDue()) - now));
    if (ready <= 0) continue;
    if (g_wake[0] >= 0 && fds[0].revents) DrainWakePipe();
    if (terminal_index >= 0 && (fds[terminal_index].revents & (POLLHUP | POLLERR | POLLNVAL))) {
      // The terminal has gone: take the last keys, then leave.
      Collect();
      terminal_gone_ = true;
    }
    if (server_) server_->OnPollEvents(fds, server_index);
    if (serial_index >= 0 && serial_.OnPollEvents(fds[serial_index].revents)) return;
  }
}

int LinuxPlatform::RunCommand(const std::string& line, const std::string& argument,
                              const std::function<void()>& meanwhile) {
  UpdateScreen();
  struct Handover {
    LinuxPlatform& p;
    explicit Handover(LinuxPlatform& platform) : p(platform) {
      if (p.terminal_ && !p.terminal_gone_) p.terminal_->Suspend();
    }
    ~Handover() {
      if (p.terminal_ && !p.terminal_gone_) {
        p.terminal_->Resume();
        p.UpdateScreen();
      }
    }
  } handover(*this);
  if (!server_) return RunShellCommand(line, argument);
  // The server's clients are served while the command runs; the terminal
  // belongs to the command meanwhile and is not read.
  return RunShellCommand(line, argument, [this, &meanwhile](int ended) {
    std::vector<pollfd> fds;
    for (;;) {
      fds.assign(1, pollfd{ended, POLLIN, 0});
      server_->AddPollFds(fds);
      if (PollOrPause(fds.data(), fds.size(), -1) < 0) continue;
      server_->OnPollEvents(fds, 1);
      if (meanwhile && server_->HasEvents()) meanwhile();
      if (fds[0].revents != 0) return;
    }
  });
}

std::string LinuxPlatform::Environment(const std::string& name) const {
  const char* value = std::getenv(name.c_str());
  return value != nullptr ? value : "";
}

StreamServer* LinuxPlatform::Listen(const std::string& host, int port, std::string& reason) {
  server_ = LinuxStreamServer::Listen(host, port, reason);
  return server_.get();
}

std::unique_ptr<Platform> StartLinuxPlatform() {
  std::setlocale(LC_ALL, "");
  // Which end is no terminal is said as such: TERM is not to blame then.
  for (const auto& [fd, name] : {std::pair{STDIN_FILENO, "input"}, {STDOUT_FILENO, "output"}}) {
    if (isatty(fd)) continue;
    std::fprintf(stderr, "rcvdesk: standard %s is not a terminal\n", name);
    return nullptr;
  }
  auto platform = std::make_unique<LinuxPlatform>();
  auto terminal = OpenCursesTerminal();
  if (!terminal) {
    std::fputs("rcvdesk: needs a terminal that curses can drive (check TERM)\n", stderr);
    return nullptr;
  }
  platform->UseTerminal(std::move(terminal));
  return platform;
}

}  // namespace rcv
