/*
 * Turns a failed poll into a bounded sleep that reports nothing ready; an interrupted poll still
 * returns -1.
 */
#include "platform/linux_poll.h"

#include <errno.h>
#include <time.h>

#include <algorithm>

namespace rcv {

int PollOrPause(pollfd* fds, nfds_t count, int timeout_ms) {
  const int ready = poll(fds, count, timeout_ms);
  if (ready >= 0 || errno == EINTR) return ready;
  constexpr int kLongestPauseMs = 50;
  // A negative timeout, poll's forever, pauses 50 ms, as does 500; a timeout of 20 pauses 20.
  const int pause_ms = timeout_ms < 0 ? kLongestPauseMs : std::min(timeout_ms, kLongestPauseMs);
  const timespec pause{0, static_cast<long>(pause_ms) * 1000000L};
  nanosleep(&pause, nullptr);
  return 0;
}

}  // namespace rcv
