/*
 * Serves a Unix stream socket through which clients write and read emulated port registers that
 * this object holds for all its clients together. Listen replaces an old socket or link at the
 * path, then binds the socket and records it. In each poll round the caller gathers descriptors
 * with Watch and passes the same array to Serve, which expects the listening entry first and then
 * one entry per client in clients_ order. Replies a client's socket cannot take yet wait in that
 * client's buffer until POLLOUT.
 */
#include "squelch_socket.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace r7000sim {

SquelchSocket::~SquelchSocket() {
  if (listen_fd_ >= 0) {
    close(listen_fd_);
    socket_.RemoveIfOurs();
  }
  for (const Client& c : clients_) close(c.fd);
}

bool SquelchSocket::Listen() {
  const std::string& lpt = socket_.path;
  struct stat st {};
  // lstat looks at the path itself, so a symbolic link there is removed rather than what it points
  // to; a regular file is left in place.
  if (lstat(lpt.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode) && !S_ISLNK(st.st_mode))
      return Fail(lpt + " exists and is not a socket; not replaced");
    unlink(lpt.c_str());
  }
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // sun_path must hold the path and its terminating NUL, hence the >= test and the size() + 1
  // copy.
  if (lpt.size() >= sizeof addr.sun_path) return Fail("socket path too long: " + lpt);
  std::memcpy(addr.sun_path, lpt.c_str(), lpt.size() + 1);
  listen_fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (listen_fd_ < 0 || bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      listen(listen_fd_, 8) != 0) {
    return Fail("cannot serve " + lpt + ": " + std::strerror(errno));
  }
  socket_.Remember();
  return true;
}

void SquelchSocket::Watch(std::vector<pollfd>& fds) const {
  fds.push_back({listen_fd_, POLLIN, 0});
  for (const Client& c : clients_) {
    // POLLOUT is asked for only while replies wait, so an idle client does not wake poll every
    // round.
    fds.push_back({c.fd, static_cast<short>(POLLIN | (c.unsent.empty() ? 0 : POLLOUT)), 0});
  }
}

void SquelchSocket::Serve(const pollfd* polled, const r7000::Receiver& rx) {
  // Serve the clients polled before accepting a new one: the new one has no
  // entry in `polled`. From the last, as serving may drop a client.
  for (std::size_t i = clients_.size(); i-- > 0;) {
    // Index 0 of `polled` is the listening socket, so client i sits at 1 + i.
    if (polled[1 + i].revents && !ServeClient(clients_[i], polled[1 + i].revents, rx)) {
      close(clients_[i].fd);
      clients_.erase(clients_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  if (polled[0].revents) Accept();
}

void SquelchSocket::Accept() {
  for (;;) {
    const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    clients_.push_back(Client{fd, 0, {}});
    log_.Event(what_ + " connected");
  }
}

// 'W' and a value write the data register, 'R' reads the status back; 'M'
// and 'G' do the same for the modem lines.
bool SquelchSocket::ServeClient(Client& c, short revents, const r7000::Receiver& rx) {
  if (revents & (POLLIN | POLLHUP | POLLERR)) {
    char buf[256];
    const ssize_t n = read(c.fd, buf, sizeof buf);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return false;
    for (ssize_t k = 0; k < n; ++k) {
      const auto byte = static_cast<std::uint8_t>(buf[k]);
      // The value byte is taken as it is, even when it equals a command letter: 'W' then 'R' sets
      // the data register to 'R'.
      if (c.want_value_for != 0) {
        (c.want_value_for == 'W' ? data_ : modem_outputs_) = byte;
        c.want_value_for = 0;
      } else if (byte == 'W' || byte == 'M') {
        c.want_value_for = static_cast<char>(byte);
      } else if (byte == 'R') {
        c.unsent += static_cast<char>(rx.PrinterStatus(data_));
      } else if (byte == 'G') {
        c.unsent += static_cast<char>(rx.ModemInputs(modem_outputs_));
      }
    }
  }
  return SendReplies(c);
}

// What the socket takes now; the rest goes when it has room again.
bool SquelchSocket::SendReplies(Client& c) {
  while (!c.unsent.empty()) {
    const ssize_t n = send(c.fd, c.unsent.data(), c.unsent.size(), MSG_NOSIGNAL);
    if (n > 0) {
      c.unsent.erase(0, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      return true;
    } else {
      log_.Event(what_ + ": " + std::strerror(errno));
      return false;
    }
  }
  return true;
}

}  // namespace r7000sim
