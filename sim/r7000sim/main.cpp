// r7000sim: a simulated IC-R7000 behind a pseudo-terminal, with its squelch
// cable on a Unix socket. See options.cpp, or run r7000sim --help.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "console.h"
#include "event_log.h"
#include "options.h"
#include "pty_line.h"
#include "receiver.h"
#include "squelch_socket.h"

namespace r7000sim {
namespace {

volatile sig_atomic_t g_quit = 0;
int g_wake_pipe[2] = {-1, -1};

void OnSignal(int) {
  g_quit = 1;
  const char c = 'q';
  [[maybe_unused]] ssize_t n = write(g_wake_pipe[1], &c, 1);
}

class Simulator {
 public:
  explicit Simulator(Options o)
      : opt_(std::move(o)),
        log_(clock_),
        squelch_(opt_.lpt, log_),
        modem_(opt_.modem_lines, log_, "modem lines"),
        line_(opt_.com, clock_, log_),
        console_(rx_, line_, clock_, log_),
        rng_(std::random_device{}()) {
    rx_.frequency_hz = MHzToHz(opt_.mhz);
    rx_.mode = opt_.mode.mode;
    rx_.filter = opt_.mode.filter;
    rx_.ghz_band = opt_.ghz || rx_.frequency_hz >= 1000000000;
    rx_.signals = opt_.signals;
    rx_.baud = opt_.baud;
    rx_.ack_transceive = opt_.ack_transceive;
    rx_.faults = opt_.faults;
    rx_.address = opt_.address;
    rx_.report_to = opt_.report_to;
  }

  bool Start() {
    if (!log_.Open(opt_.log)) return Fail("cannot open the log " + opt_.log);
    clock_.Start();
    if (!squelch_.Listen()) return false;
    if (!opt_.modem_lines.empty() && !modem_.Listen()) return false;
    if (!line_.Open()) return false;
    if (opt_.wander > 0) next_wander_ = clock_.Now() + opt_.wander;
    log_.Event("started: " + opt_.com + " -> " + line_.slave_name() + ", squelch on " + opt_.lpt);
    return true;
  }

  int Run() {
    bool stdin_open = true;
    while (!g_quit && !console_.quit()) {
      std::vector<pollfd> fds;
      fds.push_back({g_wake_pipe[0], POLLIN, 0});
      const std::size_t stdin_at = fds.size();
      if (stdin_open) fds.push_back({STDIN_FILENO, POLLIN, 0});
      const std::size_t master_at = fds.size();
      // POLLOUT while bytes for the client wait for room; Tick sends them.
      if (line_.master() >= 0 && line_.connected()) {
        fds.push_back(
            {line_.master(), static_cast<short>(POLLIN | (line_.waiting() ? POLLOUT : 0)), 0});
      }
      const std::size_t notify_at = fds.size();
      if (line_.notify() >= 0) fds.push_back({line_.notify(), POLLIN, 0});
      const std::size_t squelch_at = fds.size();
      squelch_.Watch(fds);
      const std::size_t modem_at = fds.size();
      if (!opt_.modem_lines.empty()) modem_.Watch(fds);

      timespec timeout{};
      const int n = ppoll(fds.data(), fds.size(), Timeout(timeout), nullptr);
      if (n < 0 && errno != EINTR) {
        Fail("poll: " + std::string(std::strerror(errno)));
        return 1;
      }
      if (n < 0) continue;

      if (stdin_open && fds[stdin_at].revents) {
        if (!console_.Read()) {
          stdin_open = false;
          if (opt_.quit_on_eof) break;
        }
      }
      if (line_.master() >= 0 && line_.connected() && master_at < notify_at &&
          fds[master_at].revents) {
        Hear(fds[master_at].revents);
      }
      if (line_.notify() >= 0 && notify_at < squelch_at && fds[notify_at].revents) {
        line_.Notified();
      }
      squelch_.Serve(&fds[squelch_at], rx_);
      if (!opt_.modem_lines.empty()) modem_.Serve(&fds[modem_at], rx_);
      Tick();
    }
    return 0;
  }

 private:
  // Feeds the receiver what the client wrote.
  void Hear(short revents) {
    if (!(revents & (POLLIN | POLLHUP | POLLERR))) return;  // only room to write
    for (std::string_view bytes; !(bytes = line_.Read()).empty();) {
      log_.Frames(bytes);
      rx_.Input(bytes, clock_.Now());
      rx_.frames_heard.clear();  // only tests read it; do not let it grow
      for (double idle : rx_.idle_after_collision) {
        char text[96];
        std::snprintf(text, sizeof text, "after a collision the line stood idle %.3f ms",
                      idle * 1e3);
        log_.Event(text);
      }
      rx_.idle_after_collision.clear();
    }
    if (revents & POLLHUP) line_.CheckConnected();
  }

  void Tick() {
    const double now = clock_.Now();
    console_.Tick(now);
    if (next_wander_ && now >= *next_wander_) {
      Wander();
      *next_wander_ += opt_.wander;
      if (*next_wander_ <= now) *next_wander_ = now + opt_.wander;
    }
    if (const auto check = line_.next_check(); check && now >= *check) line_.CheckConnected();
    line_.Write(rx_.Output(clock_.Now()));
  }

  // Until the next byte is due, to the microsecond: a byte on a paced
  // line is handed over when it has been sent, not up to a millisecond
  // later. nullptr: nothing is due.
  timespec* Timeout(timespec& ts) const {
    double next = std::min(rx_.NextDue(), console_.NextDue());
    if (next_wander_) next = std::min(next, *next_wander_);
    if (const auto check = line_.next_check()) next = std::min(next, *check);
    if (next >= r7000::Receiver::kNever) return nullptr;
    const double seconds = std::clamp(next - clock_.Now(), 0.0, 1e6);
    ts.tv_sec = static_cast<time_t>(seconds);
    ts.tv_nsec = static_cast<long>((seconds - static_cast<double>(ts.tv_sec)) * 1e9);
    return &ts;
  }

  // Turns the dial a few steps, or now and then onto a signal.
  void Wander() {
    const std::uint64_t low = 25000000, high = 1999987500;
    std::uint64_t hz = rx_.frequency_hz;
    if (!rx_.signals.empty() && std::uniform_int_distribution<int>(0, 2)(rng_) == 0) {
      const auto& s =
          rx_.signals[std::uniform_int_distribution<std::size_t>(0, rx_.signals.size() - 1)(rng_)];
      hz = MHzToHz(s.centre_mhz);
    } else {
      const int steps = std::uniform_int_distribution<int>(-4, 4)(rng_);
      const long long next = static_cast<long long>(hz) + steps * 12500LL;
      hz = static_cast<std::uint64_t>(std::clamp<long long>(next, low, high));
    }
    log_.Event("wander to " + MHzText(hz));
    rx_.TurnDial(hz, clock_.Now());
  }

  // Declared in this order so that the line goes before the socket, and the
  // log last, at the end.
  Options opt_;
  Clock clock_;
  EventLog log_;
  r7000::Receiver rx_;
  SquelchSocket squelch_;
  SquelchSocket modem_;
  PtyLine line_;
  Console console_;
  std::mt19937 rng_;
  std::optional<double> next_wander_;
};

}  // namespace
}  // namespace r7000sim

int main(int argc, char** argv) {
  using namespace r7000sim;
  Options options;
  const int parsed = ParseOptions(argc, argv, options);
  if (parsed == 1) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (parsed < 0) return 2;

  // Started with standard descriptors closed: keep 0 to 2 from being reused
  // for the line or the socket.
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
      const int null = open("/dev/null", O_RDWR);
      if (null >= 0 && null != fd) {
        dup2(null, fd);
        close(null);
      }
    }
  }

  if (pipe2(g_wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) return 1;
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
  signal(SIGPIPE, SIG_IGN);
  signal(SIGTTIN, SIG_IGN);  // in the background, a terminal read just fails

  int status = 1;
  {
    Simulator sim(std::move(options));
    if (sim.Start()) status = sim.Run();
  }
  return status;
}
