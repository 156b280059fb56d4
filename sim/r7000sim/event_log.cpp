/*
 * Provides the simulator's timekeeping and logging. Clock measures monotonic seconds from Start,
 * and EventLog stamps each line with that time. Frames gathers received bytes and writes them as
 * hex, one line per frame.
 */
#include "event_log.h"

#include <time.h>

namespace r7000sim {

namespace {

double MonotonicNow() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

std::string Hex(std::string_view bytes) {
  std::string out;
  char cell[4];
  for (char c : bytes) {
    std::snprintf(cell, sizeof cell, out.empty() ? "%02X" : " %02X", static_cast<unsigned char>(c));
    out += cell;
  }
  return out;
}

}  // namespace

void Clock::Start() { start_ = MonotonicNow(); }

double Clock::Now() const { return MonotonicNow() - start_; }

EventLog::~EventLog() {
  if (file_ && file_ != stderr) std::fclose(file_);
}

bool EventLog::Open(const std::string& path) {
  if (path.empty()) return true;
  file_ = path == "-" ? stderr : std::fopen(path.c_str(), "a");
  return file_ != nullptr;
}

void EventLog::Event(const std::string& line) {
  if (!file_) return;
  std::fprintf(file_, "%10.3f %s\n", clock_.Now(), line.c_str());
  std::fflush(file_);
}

void EventLog::Frames(std::string_view bytes) {
  if (!file_) return;
  for (char c : bytes) {
    partial_ += c;
    // A frame ends at FD. A run of 64 bytes with no FD is logged anyway, so partial_ never grows
    // past 64 bytes.
    if (c == '\xFD' || partial_.size() >= 64) {
      Event("rx " + Hex(partial_));
      partial_.clear();
    }
  }
}

bool Fail(const std::string& what) {
  std::fprintf(stderr, "r7000sim: %s\n", what.c_str());
  return false;
}

}  // namespace r7000sim
