// The squelch cable: a Unix stream socket at the LPT path. A client sends
// 'W' and a byte to write the printer port's data register, 'R' to read one
// status byte back.  On the socket of the serial line's modem lines (which
// a pseudo-terminal cannot carry) 'M' and a byte set the outputs (bit 0 DTR,
// bit 1 RTS) and 'G' reads one byte of inputs back (bit 0 CTS, 1 DSR, 2 DCD,
// 3 RI).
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
  SquelchSocket(std::string path, EventLog& log, std::string what = "squelch cable")
      : log_(log), socket_{std::move(path)}, what_(std::move(what)) {}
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
    char want_value_for = 0;  // 'W' or 'M' when the next byte is its value
    std::string unsent;       // replies the socket had no room for yet
  };

  void Accept();
  // False when the client has gone (or failed) and is to be dropped.
  bool ServeClient(Client& c, short revents, const r7000::Receiver& rx);
  bool SendReplies(Client& c);

  EventLog& log_;
  OwnedPath socket_;
  int listen_fd_ = -1;
  std::vector<Client> clients_;
  std::string what_;
  std::uint8_t data_ = 0;
  std::uint8_t modem_outputs_ = 0;
};

}  // namespace r7000sim
