// Tuning at the speed of the wire: the real rcvdesk in a pseudo-terminal
// against r7000sim pacing its line at 9600 and 1200 baud, once as the plain
// IC-R7000 and once acknowledging 00 and 01. For each it seeks for 10
// seconds, then holds Up (keys queued faster than they are served), and
// counts the 00 frames in the simulator's log: steps per second beside the
// wire limit of 34 bytes a step (00, its acknowledgement, 03, the report)
// at 10 bits a byte, counted from the first step. Then it seeks while the
// simulator turns the dial, so that its reports collide with the program's
// frames, and gives the time each collision cost: how long the line stood
// idle from the end of the bytes that collided until the program wrote
// again, beside the limit of 10 byte times and 5 ms. It also counts the bytes one
// frequency report writes to the terminal.
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "pty_child.h"

namespace {

using Clock = std::chrono::steady_clock;
using e2e::PtyChild;
using e2e::PtyOptions;

constexpr int kBytesPerStep = 34;
constexpr double kSeekSeconds = 10.0;
// How often the simulator turns its dial in the collision run: its report
// then takes about 6% of the line at either speed.
std::string WanderSeconds(long baud) { return baud >= 9600 ? "0.2" : "1.6"; }
constexpr char kUp[] = "\x1bOA";  // the keypad is in application mode

std::string Settings(long baud) {
  return "1\r\n" + std::to_string(baud) +
         "\r\n1\r\nRCVDESK.DB\r\nEDLIN\r\n0145.010000\r\n0148.000000\r\n0144.000000\r\n"
         "0001.0\r\n01\r\n\r\n 1 \r\n";
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Times (simulator seconds) of the set-frequency frames the simulator heard
// in `log` from offset `from` up to the console command `until`; a frame
// written again after a collision is the same step.
std::vector<double> StepTimes(const std::string& log, std::size_t from, const std::string& until) {
  std::vector<double> times;
  std::istringstream in(log.substr(from));
  std::string last_frame;
  for (std::string line; std::getline(in, line);) {
    if (line.find("command: " + until) != std::string::npos) break;
    const std::size_t at = line.find("rx FE FE 08 E0 00 ");
    if (at == std::string::npos || line.substr(at) == last_frame) continue;
    last_frame = line.substr(at);
    times.push_back(std::stod(line));
  }
  return times;
}

// The idle times (seconds) the simulator noted after collisions in `log`
// from offset `from` up to the console command `until`.
std::vector<double> IdleAfterCollisions(const std::string& log, std::size_t from,
                                        const std::string& until) {
  static const std::string kNote = "after a collision the line stood idle ";
  std::vector<double> idle;
  std::istringstream in(log.substr(from));
  for (std::string line; std::getline(in, line);) {
    if (line.find("command: " + until) != std::string::npos) break;
    const std::size_t at = line.find(kNote);
    if (at != std::string::npos) idle.push_back(std::stod(line.substr(at + kNote.size())) / 1e3);
  }
  return idle;
}

struct Rates {
  double mean = 0;    // steps over the whole time
  double median = 0;  // from the median step: what the line allows when the
                      // machine does not hold either program up
};

Rates Rate(const std::vector<double>& t) {
  Rates r;
  if (t.size() < 2 || t.back() <= t.front()) return r;
  r.mean = static_cast<double>(t.size() - 1) / (t.back() - t.front());
  std::vector<double> steps;
  for (std::size_t i = 1; i < t.size(); ++i) steps.push_back(t[i] - t[i - 1]);
  std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2),
                   steps.end());
  const double median = steps[steps.size() / 2];
  r.median = median > 0 ? 1.0 / median : 0;
  return r;
}

class Bench {
 public:
  Bench(long baud, std::vector<std::string> receiver)
      : baud_(baud),
        receiver_(std::move(receiver)),
        wandering_(std::find(receiver_.begin(), receiver_.end(), "--wander") != receiver_.end()) {
    const char* tmp = getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/rcvdesk-line-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
  }
  ~Bench() {
    desk_.reset();
    sim_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  bool Start() {
    std::ofstream(dir_ + "/RCVDESK.CFG", std::ios::binary) << Settings(baud_);
    std::vector<std::string> argv = {R7000SIM_BINARY, "--baud", std::to_string(baud_), "--log",
                                     "sim.log"};
    argv.insert(argv.end(), receiver_.begin(), receiver_.end());
    PtyOptions console;
    console.quiet_lines = true;
    sim_ = std::make_unique<PtyChild>(argv, dir_, console);
    struct stat st {};
    for (int i = 0; i < 200 && lstat((dir_ + "/COM1").c_str(), &st) != 0; ++i) Pump(20);
    if (lstat((dir_ + "/COM1").c_str(), &st) != 0) return false;
    PtyOptions terminal;
    terminal.environment = {
        "TERM=xterm-256color", "LANG=C.UTF-8", "LC_ALL=C.UTF-8", "LINES", "COLUMNS", "TMUX", "STY"};
    desk_ = std::make_unique<PtyChild>(std::vector<std::string>{RCVDESK_BINARY}, dir_, terminal);
    WaitQuiet(1.5);
    return !desk_->Ended();
  }

  // Bytes the program writes to its terminal for one Up step (the report
  // of the new frequency), and the bytes of the last one.
  double TerminalBytesPerReport(std::string& sample) {
    std::size_t total = 0;
    constexpr int kSteps = 3;
    for (int i = 0; i < kSteps; ++i) {
      const std::size_t before = output_.size();
      desk_->Write(kUp);
      WaitQuiet(1.5);  // past the identification one second after the key
      total += output_.size() - before;
      sample = output_.substr(before);
    }
    return static_cast<double>(total) / kSteps;
  }

  // Steps per second of a seek over a quiet band, `seconds` long; with
  // `idle`, the idle times noted after collisions meanwhile.
  Rates Seek(double seconds, std::vector<double>* idle = nullptr) {
    const std::size_t from = Log().size();
    desk_->Write("]");
    PumpFor(seconds);
    Tell("status");
    desk_->Write(" ");
    WaitQuiet(1.5);
    const std::string log = Log();
    if (idle) *idle = IdleAfterCollisions(log, from, "status");
    return Rate(StepTimes(log, from, "status"));
  }

  // Steps per second while Up keys wait, `seconds` long.
  Rates HoldUp(double seconds) {
    const std::size_t from = Log().size();
    const int keys = static_cast<int>(seconds * static_cast<double>(baud_) / 340.0 * 1.3) + 4;
    std::string up;
    for (int i = 0; i < keys; ++i) up += kUp;
    desk_->Write(up);
    PumpFor(seconds);
    Tell("status");
    WaitQuiet(2.0);
    return Rate(StepTimes(Log(), from, "status"));
  }

  void Leave() {
    desk_->Write("\x1b");
    for (int i = 0; i < 100 && !desk_->Ended(); ++i) Pump(20);
  }

 private:
  std::string Log() const { return ReadFile(dir_ + "/sim.log"); }
  void Tell(const std::string& line) { sim_->Write(line + "\n"); }

  void Pump(int timeout_ms) {
    pollfd fds[2];
    nfds_t n = 0;
    if (desk_) fds[n++] = pollfd{desk_->fd(), POLLIN, 0};
    if (sim_) fds[n++] = pollfd{sim_->fd(), POLLIN, 0};
    poll(fds, n, timeout_ms);
    if (desk_) desk_->Drain(output_);
    std::string ignored;
    if (sim_) sim_->Drain(ignored);
  }

  void PumpFor(double seconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) Pump(10);
  }

  // Until neither the terminal nor the line has moved for `seconds`; only
  // the time, while the simulator keeps turning its dial.
  void WaitQuiet(double seconds) {
    if (wandering_) {
      PumpFor(seconds);
      return;
    }
    auto last = Clock::now();
    std::size_t out = output_.size(), log = Log().size();
    while (Clock::now() - last < std::chrono::duration<double>(seconds)) {
      Pump(20);
      const std::size_t log_now = Log().size();
      if (output_.size() != out || log_now != log) {
        out = output_.size();
        log = log_now;
        last = Clock::now();
      }
    }
  }

  long baud_;
  std::vector<std::string> receiver_;
  bool wandering_;
  std::string dir_;
  std::unique_ptr<PtyChild> sim_;
  std::unique_ptr<PtyChild> desk_;
  std::string output_;
};

}  // namespace

int main() {
  std::printf("%-6s %-16s %-8s %8s %8s %7s %10s %7s %6s\n", "baud", "receiver", "run", "limit",
              "steps/s", "ratio", "median/s", "ratio", "goal");
  std::string sample;
  double report_bytes = 0;
  bool failed = false;
  for (long baud : {9600L, 1200L}) {
    for (bool ack : {false, true}) {
      Bench bench(baud,
                  ack ? std::vector<std::string>{"--ack-transceive"} : std::vector<std::string>{});
      if (!bench.Start()) {
        std::printf("%-7ld could not start rcvdesk and r7000sim\n", baud);
        failed = true;
        continue;
      }
      const double limit = static_cast<double>(baud) / (kBytesPerStep * 10.0);
      const char* receiver = ack ? "--ack-transceive" : "plain";
      // A seek, counted from its first step, reaches 95% of the wire with
      // the acknowledging set; the plain one sends 28 bytes a step, not 34.
      auto show = [&](const char* run, const Rates& r, double goal) {
        char verdict[16] = "";
        if (goal > 0) {
          std::snprintf(verdict, sizeof verdict, "%s%.0f%%",
                        r.mean >= goal * limit ? ">=" : "MISS ", 100 * goal);
        }
        std::printf("%-6ld %-16s %-8s %8.2f %8.2f %6.1f%% %10.2f %6.1f%% %6s\n", baud, receiver,
                    run, limit, r.mean, 100 * r.mean / limit, r.median, 100 * r.median / limit,
                    verdict);
      };
      // The seek is the acknowledging set's first tuning: its first step
      // collides with the acknowledgement, and that belongs in the figure.
      // The plain set has nothing to learn; its terminal output is counted
      // first, on steps that change one digit.
      if (baud == 9600 && !ack) report_bytes = bench.TerminalBytesPerReport(sample);
      show("seek", bench.Seek(kSeekSeconds), ack ? 0.95 : 1.0);
      show("hold Up", bench.HoldUp(baud >= 9600 ? 4.0 : 8.0), 0);
      std::fflush(stdout);
      bench.Leave();
    }
  }

  std::printf(
      "\nseek while r7000sim turns the dial (--wander): the time a collision costs, the\n"
      "line idle from the end of the bytes that collided until the program writes again\n");
  std::printf("%-6s %8s %10s %8s %10s %10s %10s %s\n", "baud", "wander", "collisions", "steps/s",
              "mean ms", "worst ms", "limit ms", "goal");
  for (long baud : {9600L, 1200L}) {
    const std::string wander = WanderSeconds(baud);
    Bench bench(baud, {"--wander", wander});
    if (!bench.Start()) {
      std::printf("%-7ld could not start rcvdesk and r7000sim\n", baud);
      failed = true;
      continue;
    }
    std::vector<double> idle;
    const Rates r = bench.Seek(kSeekSeconds, &idle);
    const double limit = 10 * 10.0 / static_cast<double>(baud) + 0.005;
    double sum = 0, worst = 0;
    for (double q : idle) {
      sum += q;
      worst = std::max(worst, q);
    }
    const double mean = idle.empty() ? 0 : sum / static_cast<double>(idle.size());
    std::printf("%-6ld %7ss %10zu %8.2f %10.2f %10.2f %10.2f %s\n", baud, wander.c_str(),
                idle.size(), r.mean, 1e3 * mean, 1e3 * worst, 1e3 * limit,
                idle.empty()    ? "no collision"
                : mean <= limit ? "mean within"
                                : "MISS");
    std::fflush(stdout);
    bench.Leave();
  }

  std::printf("\nterminal bytes per frequency report: %.1f (last one:", report_bytes);
  for (unsigned char c : sample) {
    if (c == 0x1B)
      std::printf(" ESC");
    else if (c < 0x20 || c >= 0x7F)
      std::printf(" \\x%02X", c);
    else
      std::printf(" %c", c);
  }
  std::printf(")\n");
  return failed ? 1 : 0;
}
