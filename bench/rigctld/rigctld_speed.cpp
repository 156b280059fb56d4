// The rigctld server beside Hamlib's own rigctld: each serves one client
// for an IC-R7000 simulated by r7000sim on a line paced at 9600 baud (the
// real rcvdesk in a pseudo-terminal; rigctld -m 3040, Hamlib's IC-R7000).
// It counts round trips of f (read the frequency) and of F (set it, a new
// one each time, answered once the receiver reports it) and prints each
// figure beside its limit:
//   f round trips/s  at least rigctld's (which answers from its cache);
//   F round trips/s  at least 2.5 times rigctld's;
//   each F           at most 1.2 times the wire time of one frequency set:
//                    the set frame (11 bytes), the read (6) and the report
//                    (11), 28 bytes at 10 bits a byte.
// Exits 1 when a limit is missed or a program cannot be started.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "pty_child.h"

namespace {

using Clock = std::chrono::steady_clock;
using e2e::PtyChild;
using e2e::PtyOptions;

constexpr long kBaud = 9600;
constexpr int kBytesPerSet = 28;
constexpr double kFSeconds = 3.0;
constexpr double kSetSeconds = 6.0;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A program found on PATH, or "".
std::string OnPath(const std::string& name) {
  const char* path = getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  for (std::size_t start = 0; start <= dirs.size();) {
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

// One server (rcvdesk or rigctld) with its own simulated receiver in a
// scratch directory, and one client.
class Setup {
 public:
  explicit Setup(const char* tag) {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/rcvdesk-" + tag + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
    port_ = FreePort();
  }
  ~Setup() {
    if (fd_ >= 0) close(fd_);
    server_.reset();
    sim_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  bool StartReceiver() {
    PtyOptions console;
    console.quiet_lines = true;
    sim_ = std::make_unique<PtyChild>(
        std::vector<std::string>{R7000SIM_BINARY, "--baud", std::to_string(kBaud), "--log",
                                 "sim.log"},
        dir_, console);
    struct stat st {};
    for (int i = 0; i < 250 && lstat((dir_ + "/COM1").c_str(), &st) != 0; ++i) Drain(20);
    return lstat((dir_ + "/COM1").c_str(), &st) == 0;
  }

  bool StartDesk() {
    std::ofstream(dir_ + "/RCVDESK.CFG", std::ios::binary)
        << "1\r\n"
        << kBaud
        << "\r\n1\r\nRCVDESK.DB\r\nEDLIN\r\n0145.010000\r\n0148.000000\r\n0144.000000\r\n"
           "0001.0\r\n01\r\n\r\n 1 \r\n";
    PtyOptions terminal;
    terminal.environment = {"TERM=xterm-256color", "LANG=C.UTF-8", "LC_ALL=C.UTF-8", "LINES",
                            "COLUMNS"};
    server_ = std::make_unique<PtyChild>(
        std::vector<std::string>{RCVDESK_BINARY, "--rigctld=" + std::to_string(port_)}, dir_,
        terminal);
    return Connect();
  }

  bool StartRigctld(const std::string& rigctld) {
    PtyOptions console;
    console.quiet_lines = true;
    server_ = std::make_unique<PtyChild>(
        std::vector<std::string>{rigctld, "-m", "3040", "-r", "COM1", "-s", std::to_string(kBaud),
                                 "-T", "127.0.0.1", "-t", std::to_string(port_)},
        dir_, console);
    return Connect();
  }

  // One command and its one-line answer; false when none came.
  bool RoundTrip(const std::string& command, std::string& answer) {
    if (send(fd_, command.data(), command.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(command.size())) {
      return false;
    }
    for (;;) {
      const std::size_t end = in_.find('\n');
      if (end != std::string::npos) {
        answer = in_.substr(0, end);
        in_.erase(0, end + 1);
        return true;
      }
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 5000) <= 0) return false;
      char buf[4096];
      const ssize_t n = recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) return false;
      in_.append(buf, static_cast<std::size_t>(n));
    }
  }

  // Takes in what the programs write to their terminals (a terminal that
  // is never read would stop the program writing to it).
  void Drain(int ms = 0) {
    pollfd fds[2];
    nfds_t n = 0;
    if (server_) fds[n++] = pollfd{server_->fd(), POLLIN, 0};
    if (sim_) fds[n++] = pollfd{sim_->fd(), POLLIN, 0};
    if (ms > 0) poll(fds, n, ms);
    std::string ignored;
    if (server_) server_->Drain(ignored);
    if (sim_) sim_->Drain(ignored);
  }

 private:
  bool Connect() {
    for (int i = 0; i < 300; ++i) {
      Drain(20);
      if (server_->Ended()) return false;
      fd_ = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(static_cast<std::uint16_t>(port_));
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const int on = 1;
        setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        std::string answer;
        // Ready once the receiver's frequency is known.
        for (int j = 0; j < 100; ++j) {
          if (!RoundTrip("f\n", answer)) return false;
          if (answer.find_first_not_of("0123456789") == std::string::npos && answer != "0") {
            return true;
          }
          Drain(50);
        }
        return false;
      }
      close(fd_);
      fd_ = -1;
    }
    return false;
  }

  std::string dir_;
  int port_ = 0;
  int fd_ = -1;
  std::string in_;
  std::unique_ptr<PtyChild> sim_;
  std::unique_ptr<PtyChild> server_;
};

struct Figures {
  double gets_per_second = 0;
  double sets_per_second = 0;
  std::vector<double> set_ms;  // sorted
  int failures = 0;
  double Percentile(double p) const {
    if (set_ms.empty()) return 0;
    return set_ms[std::min(set_ms.size() - 1, static_cast<std::size_t>(p * set_ms.size()))];
  }
};

Figures Measure(Setup& setup) {
  Figures figures;
  std::string answer;
  // f, as fast as the answers come.
  long gets = 0;
  auto start = Clock::now();
  while (Seconds(Clock::now() - start) < kFSeconds) {
    if (!setup.RoundTrip("f\n", answer)) ++figures.failures;
    if (++gets % 256 == 0) setup.Drain();
  }
  figures.gets_per_second = static_cast<double>(gets) / Seconds(Clock::now() - start);
  // F, a new frequency each time, 1 kHz apart.
  long sets = 0;
  start = Clock::now();
  while (Seconds(Clock::now() - start) < kSetSeconds) {
    const std::string command = "F " + std::to_string(145000000 + (sets % 50 + 1) * 1000) + "\n";
    const auto before = Clock::now();
    if (!setup.RoundTrip(command, answer) || answer != "RPRT 0") ++figures.failures;
    figures.set_ms.push_back(1000 * Seconds(Clock::now() - before));
    ++sets;
    setup.Drain();
  }
  figures.sets_per_second = static_cast<double>(sets) / Seconds(Clock::now() - start);
  std::sort(figures.set_ms.begin(), figures.set_ms.end());
  return figures;
}

}  // namespace

int main() {
  const std::string rigctld = OnPath("rigctld");
  if (rigctld.empty()) {
    std::printf("rigctld (Hamlib) is not installed: nothing to compare with\n");
    return 1;
  }
  Figures desk, hamlib;
  {
    Setup s("rigctld-desk");
    if (!s.StartReceiver() || !s.StartDesk()) {
      std::printf("could not start rcvdesk --rigctld against r7000sim\n");
      return 1;
    }
    desk = Measure(s);
  }
  {
    Setup s("rigctld-hamlib");
    if (!s.StartReceiver() || !s.StartRigctld(rigctld)) {
      std::printf("could not start rigctld -m 3040 against r7000sim\n");
      return 1;
    }
    hamlib = Measure(s);
  }
  const double wire_ms = 1000.0 * kBytesPerSet * 10 / kBaud;
  const double set_limit_ms = 1.2 * wire_ms;
  bool ok = desk.failures == 0 && hamlib.failures == 0;
  auto verdict = [&](bool pass) {
    ok = ok && pass;
    return pass ? "ok" : "MISSED";
  };
  std::printf("rigctld protocol, one client, r7000sim at %ld baud; Hamlib's rigctld -m 3040\n",
              kBaud);
  std::printf("%-24s %10s %10s   %s\n", "", "rcvdesk", "rigctld", "limit for rcvdesk");
  std::printf("%-24s %10.0f %10.0f   >= %.0f (rigctld's)  %s\n", "f round trips/s",
              desk.gets_per_second, hamlib.gets_per_second, hamlib.gets_per_second,
              verdict(desk.gets_per_second >= hamlib.gets_per_second));
  std::printf("%-24s %10.1f %10.1f   >= %.1f (2.5 x rigctld's)  %s\n", "F round trips/s",
              desk.sets_per_second, hamlib.sets_per_second, 2.5 * hamlib.sets_per_second,
              verdict(desk.sets_per_second >= 2.5 * hamlib.sets_per_second));
  std::printf("%-24s %10.1f %10.1f   <= %.1f (1.2 x %.1f ms, %d bytes on the wire)  %s\n",
              "F median ms", desk.Percentile(0.5), hamlib.Percentile(0.5), set_limit_ms, wire_ms,
              kBytesPerSet, verdict(desk.Percentile(0.5) <= set_limit_ms));
  std::printf("%-24s %10.1f %10.1f\n", "F 90th percentile ms", desk.Percentile(0.9),
              hamlib.Percentile(0.9));
  std::printf("%-24s %10.1f %10.1f   (the machine's own delays included)\n", "F slowest ms",
              desk.set_ms.empty() ? 0 : desk.set_ms.back(),
              hamlib.set_ms.empty() ? 0 : hamlib.set_ms.back());
  if (desk.failures || hamlib.failures) {
    std::printf("failed round trips: rcvdesk %d, rigctld %d\n", desk.failures, hamlib.failures);
  }
  return ok ? 0 : 1;
}
