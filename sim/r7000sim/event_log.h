// The simulator's clock, and the log of what it heard and did (--log).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace r7000sim {

// Seconds since the simulator started.
class Clock {
 public:
  void Start();
  double Now() const;

 private:
  double start_ = 0;
};

class EventLog {
 public:
  explicit EventLog(const Clock& clock) : clock_(clock) {}
  ~EventLog();
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  // `path` "" keeps no log, "-" logs to standard error.
  bool Open(const std::string& path);
  void Event(const std::string& line);
  // Logs the bytes heard, a line for each frame (or each 64 bytes).
  void Frames(std::string_view bytes);

 private:
  const Clock& clock_;
  std::FILE* file_ = nullptr;
  std::string partial_;
};

// Reports a problem on standard error; false, so `return Fail(...)` reads well.
bool Fail(const std::string& what);

}  // namespace r7000sim
