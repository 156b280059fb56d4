// The monotonic clock every time-out of the Linux platform is measured on.
#pragma once

#include <time.h>

namespace rcv {

inline double MonotonicSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

}  // namespace rcv
