// The squelch cable: a Unix stream socket at the LPT path. A client sends
// 'W' and a byte to write the printer port's data register, 'R' to read one
// status byte back.
#pragma once

#include <poll.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "event_log.h"
#include "owned_path.h"
#include "receiver.h"

namespace r7000sim {

class SquelchSocket {
 public:
  SquelchSocket(std::string lpt, EventLog& log) : log_(log), socket_{std::move(lpt)} {}
  ~SquelchSocket();
  SquelchSocket(const SquelchSocket&) = delete;
  SquelchSocket& operator=(const SquelchSocket&) = delete;

  // Starts listening; false after reporting why not.
  bool Listen();
  // Adds the socket and its clients to `fds`.
  void Watch(std::vector<pollfd>& fds) const;
  // Serves what `Watch` added, found at `polled` after the poll.
  void Serve(const pollfd* polled, const r7000::Receiver& rx);

 private:
  struct Client {
    int fd;
    bool want_value = false;
  };

  void Accept();
  void ServeClient(std::size_t i, const r7000::Receiver& rx);

  EventLog& log_;
  OwnedPath socket_;
  int listen_fd_ = -1;
  std::vector<Client> clients_;
  std::uint8_t data_ = 0;
};

}  // namespace r7000sim
