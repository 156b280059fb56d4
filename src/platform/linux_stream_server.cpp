/*
 * Serves TCP clients to one poll loop. Listen binds the first resolved address that accepts. The
 * owner then polls the descriptors from AddPollFds and hands the results, in that same order, to
 * OnPollEvents. New connections, received bytes and drops become ServerEvents, queued in events_
 * until TakeEvents moves them out. Output waits in each client's held buffer: it is flushed at
 * once, then again whenever poll reports room. Clients are keyed by ids from next_id_, starting at
 * 1 and never reused.
 */
#include "platform/linux_stream_server.h"

#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "library/listen_address.h"

namespace rcv {
namespace {

// Read at most this much from one client per wake, so that one busy client
// cannot keep the others (and the desk) waiting.
constexpr std::size_t kReadChunk = 16 * 1024;

// Reads the bound port back with getsockname, so a request for port 0 reports the port the system
// chose; 0 when it cannot be read or the family is neither IPv4 nor IPv6.
int LocalPort(int fd) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  if (address.ss_family == AF_INET) {
    return ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
  }
  if (address.ss_family == AF_INET6) {
    return ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port);
  }
  return 0;
}

}  // namespace

std::unique_ptr<LinuxStreamServer> LinuxStreamServer::Listen(const std::string& host, int port,
                                                             std::string& reason) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  const int lookup = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
  if (lookup != 0) {
    reason = ListenAddressText({host, port}) + ": " + gai_strerror(lookup);
    return nullptr;
  }
  int error = 0;
  // Each resolved address is tried in turn; error keeps the errno of the last failure for the
  // message.
  for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
    const int fd =
        socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      error = errno;
      continue;
    }
    const int on = 1;
    // Lets a restarted program bind the port while connections from a previous run linger in
    // TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // An IPv6 address means that address only, not the IPv4 ones as well.
    if (a->ai_family == AF_INET6) setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
    if (bind(fd, a->ai_addr, a->ai_addrlen) == 0 && listen(fd, 16) == 0) {
      freeaddrinfo(found);
      return std::unique_ptr<LinuxStreamServer>(new LinuxStreamServer(fd, LocalPort(fd)));
    }
    error = errno;
    close(fd);
  }
  freeaddrinfo(found);
  reason = ListenAddressText({host, port}) + ": " + std::strerror(error);
  return nullptr;
}

LinuxStreamServer::~LinuxStreamServer() {
  for (auto& [id, client] : clients_) close(client.fd);
  close(listener_);
}

void LinuxStreamServer::TakeEvents(std::vector<ServerEvent>& events) {
  for (ServerEvent& e : events_) events.push_back(std::move(e));
  events_.clear();
}

void LinuxStreamServer::Send(int id, std::string_view bytes) {
  const auto it = clients_.find(id);
  if (it == clients_.end() || bytes.empty()) return;
  Client& client = it->second;
  client.held.append(bytes);
  // New bytes go behind those already held, so order is kept. Flush returns false only for a send
  // error other than EAGAIN, meaning the client has gone.
  if (!Flush(client)) {
    Drop(id, true);
    return;
  }
  // More than kMostHeldOutput still held after flushing means the client is not reading, so it is
  // dropped.
  if (client.held.size() > kMostHeldOutput) Drop(id, true);
}

void LinuxStreamServer::Close(int id) {
  const auto it = clients_.find(id);
  if (it == clients_.end()) return;
  // One last flush without waiting; whatever does not fit is lost, and no kClosed event follows
  // because the owner asked for the close.
  Flush(it->second);
  Drop(id, false);
}

void LinuxStreamServer::AddPollFds(std::vector<pollfd>& fds) const {
  fds.push_back(pollfd{listener_, POLLIN, 0});
  for (const auto& [id, client] : clients_) {
    // POLLOUT is asked only while bytes are held; otherwise a writable socket would wake every
    // poll.
    const short wanted = static_cast<short>(POLLIN | (client.held.empty() ? 0 : POLLOUT));
    fds.push_back(pollfd{client.fd, wanted, 0});
  }
}

void LinuxStreamServer::OnPollEvents(const std::vector<pollfd>& fds, std::size_t first) {
  if (first >= fds.size()) return;
  // The clients were added in the order of the map; collect first, since
  // reading may drop clients.
  std::vector<std::pair<int, short>> ready;
  // fds[first] is the listener and the clients follow in map order; comparing fds skips entries
  // that no longer line up with the map.
  std::size_t i = first + 1;
  for (const auto& [id, client] : clients_) {
    if (i >= fds.size()) break;
    if (fds[i].fd == client.fd && fds[i].revents != 0) ready.emplace_back(id, fds[i].revents);
    ++i;
  }
  for (const auto& [id, revents] : ready) {
    const auto it = clients_.find(id);
    if (it == clients_.end()) continue;
    // A failed write drops the client before any read is tried.
    if ((revents & POLLOUT) && !Flush(it->second)) {
      Drop(id, true);
      continue;
    }
    // Hang-ups and errors go through ReadFrom, where recv returning 0 or failing drops the client
    // with kClosed.
    if (revents & (POLLIN | POLLHUP | POLLERR)) ReadFrom(id, it->second);
  }
  if (fds[first].revents & POLLIN) Accept();
}

void LinuxStreamServer::Accept() {
  // Loops until accept4 fails, so the whole backlog is taken in one wake. Connections beyond
  // kMostClients are accepted and closed at once.
  for (;;) {
    const int fd = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;  // none waiting, or a client that gave up meanwhile
    if (static_cast<int>(clients_.size()) >= kMostClients) {
      close(fd);
      continue;
    }
    // Answers are small and go out as they are written.
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // What the system holds for a client that does not read is bounded
    // too, so that such a client is found out early.
    const int buffer = static_cast<int>(kMostHeldOutput);
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
    const int id = next_id_++;
    clients_.emplace(id, Client{fd, {}});
    events_.push_back(ServerEvent{ServerEvent::Kind::kOpened, id, {}});
  }
}

void LinuxStreamServer::ReadFrom(int id, Client& client) {
  // Only one chunk is read per wake; the rest stays queued, and the next poll reports POLLIN
  // again.
  std::string bytes(kReadChunk, '\0');
  ssize_t got;
  do {
    got = recv(client.fd, bytes.data(), bytes.size(), 0);
  } while (got < 0 && errno == EINTR);
  if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
  // A result of 0 is an orderly close by the client.
  if (got <= 0) {
    Drop(id, true);
    return;
  }
  bytes.resize(static_cast<std::size_t>(got));
  events_.push_back(ServerEvent{ServerEvent::Kind::kReceived, id, std::move(bytes)});
}

bool LinuxStreamServer::Flush(Client& client) {
  while (!client.held.empty()) {
    // MSG_NOSIGNAL turns a write to a closed peer into EPIPE instead of SIGPIPE.
    const ssize_t put = send(client.fd, client.held.data(), client.held.size(), MSG_NOSIGNAL);
    if (put < 0) {
      if (errno == EINTR) continue;
      // EAGAIN means the socket's buffer is full: the rest stays held for POLLOUT and the client
      // is kept.
      return errno == EAGAIN || errno == EWOULDBLOCK;
    }
    client.held.erase(0, static_cast<std::size_t>(put));
  }
  return true;
}

void LinuxStreamServer::Drop(int id, bool tell) {
  const auto it = clients_.find(id);
  if (it == clients_.end()) return;
  close(it->second.fd);
  clients_.erase(it);
  if (tell) events_.push_back(ServerEvent{ServerEvent::Kind::kClosed, id, {}});
}

}  // namespace rcv
