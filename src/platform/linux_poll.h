// poll() for loops that go round until something happens.
#pragma once

#include <poll.h>

namespace rcv {

// As poll(), except that a poll that fails for any reason but a signal
// (no memory for its tables, fewer descriptors allowed than polled) sleeps
// out the timeout instead, but no more than a twentieth of a second, and
// reports nothing ready: a failure that lasts cannot make the loop spin,
// and a loop that waits longer still looks at its keys between the pieces.
int PollOrPause(pollfd* fds, nfds_t count, int timeout_ms);

}  // namespace rcv
