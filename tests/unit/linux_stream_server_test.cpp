// The Linux stream server over real loopback sockets: clients come, send
// and go as events; a client that does not read is closed past the bound;
// a port in use is refused with the reason.
#include "platform/linux_stream_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace rcv::test {
namespace {

// A client socket connected to the server's port, closed at the end.
class Socket {
 public:
  // Connects in the constructor with a blocking connect to the loopback address. On loopback this
  // succeeds once the system has queued the connection, before the server accepts it, so tests
  // must still serve the server before it counts the client. If the socket call failed, fd_ is -1
  // and connected_ stays false.
  explicit Socket(int port) : fd_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~Socket() { Close(); }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  bool connected() const { return connected_; }
  // Something (or the end) is there to be read.
  bool Readable() const {
    // A timeout of 0 only looks and never waits. An end of stream or an error also counts as
    // readable, which is how the extra client in OneClientTooManyIsClosedOnArrival sees that it
    // was closed.
    pollfd p{fd_, POLLIN, 0};
    return poll(&p, 1, 0) > 0;
  }
  void Send(const std::string& bytes) {
    ASSERT_EQ(send(fd_, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
  }
  // What arrives within `ms`; `ended` tells whether the server closed.
  std::string Receive(int ms, bool* ended = nullptr) {
    std::string got;
    pollfd p{fd_, POLLIN, 0};
    while (poll(&p, 1, ms) > 0) {
      char buf[4096];
      const ssize_t n = recv(fd_, buf, sizeof buf, 0);
      // recv gives 0 when the server has closed in order and a negative value on error; both count
      // as the end.
      if (n <= 0) {
        if (ended) *ended = true;
        break;
      }
      got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
  }
  void Close() {
    // Leaves fd_ at -1, so calling this again, or from the destructor after an explicit Close,
    // does nothing.
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
  bool connected_ = false;
};

// Serves the server's descriptors until `enough` holds of the events taken,
// or a few seconds have passed.
template <typename Enough>
std::vector<ServerEvent> ServeUntil(LinuxStreamServer& server, Enough enough) {
  std::vector<ServerEvent> events;
  // `enough` is checked before each round, so a condition that already holds serves nothing. The
  // cap is 200 rounds of at most 20 ms, about four seconds.
  for (int i = 0; i < 200 && !enough(events); ++i) {
    std::vector<pollfd> fds;
    server.AddPollFds(fds);
    // The result of poll is not looked at: OnPollEvents runs after a timeout too, with whatever
    // revents poll left.
    poll(fds.data(), fds.size(), 20);
    server.OnPollEvents(fds, 0);
    // Events are taken into the same vector every round, and `enough` judges that whole vector.
    server.TakeEvents(events);
  }
  return events;
}

std::unique_ptr<LinuxStreamServer> ListenAnywhere() {
  std::string reason;
  // Port 0 lets the system choose a free port, and Port() reports the one it chose. EXPECT rather
  // than ASSERT is used because this helper returns a value; callers ASSERT on the result.
  auto server = LinuxStreamServer::Listen("127.0.0.1", 0, reason);
  EXPECT_TRUE(server) << reason;
  return server;
}

bool Has(const std::vector<ServerEvent>& events, ServerEvent::Kind kind, int client) {
  for (const auto& e : events) {
    if (e.kind == kind && e.client == client) return true;
  }
  return false;
}

TEST(LinuxStreamServerTest, ClientsComeSendAndGoAsEvents) {
  auto server = ListenAnywhere();
  ASSERT_TRUE(server);
  ASSERT_GT(server->Port(), 0);
  Socket a(server->Port());
  ASSERT_TRUE(a.connected());
  a.Send("f\n");
  std::string received;
  // The received text is rebuilt from every event on each round, because the bytes may come split
  // over several kReceived events. The first client accepted is numbered 1.
  ServeUntil(*server, [&](const std::vector<ServerEvent>& events) {
    received.clear();
    for (const auto& e : events) {
      if (e.kind == ServerEvent::Kind::kReceived && e.client == 1) received += e.bytes;
    }
    return received == "f\n";
  });
  EXPECT_EQ(received, "f\n");
  server->Send(1, "145010000\n");
  EXPECT_EQ(a.Receive(200), "145010000\n");
  a.Close();
  // The client's close reaches the server only as a kClosed event when it is served again.
  const auto events = ServeUntil(*server, [](const std::vector<ServerEvent>& e) {
    return Has(e, ServerEvent::Kind::kClosed, 1);
  });
  EXPECT_TRUE(Has(events, ServerEvent::Kind::kClosed, 1));
  EXPECT_EQ(server->Clients(), 0);
}

TEST(LinuxStreamServerTest, CloseWritesWhatIsOwedFirst) {
  auto server = ListenAnywhere();
  ASSERT_TRUE(server);
  Socket a(server->Port());
  ServeUntil(*server, [](const std::vector<ServerEvent>& e) {
    return Has(e, ServerEvent::Kind::kOpened, 1);
  });
  server->Send(1, "RPRT 0\n");
  // Close straight after Send: the client must still get the queued reply, and only then the end
  // of stream.
  server->Close(1);
  bool ended = false;
  EXPECT_EQ(a.Receive(500, &ended), "RPRT 0\n");
  EXPECT_TRUE(ended);
}

TEST(LinuxStreamServerTest, ClientThatDoesNotReadIsClosedPastTheBound) {
  auto server = ListenAnywhere();
  ASSERT_TRUE(server);
  Socket idle(server->Port());
  Socket other(server->Port());
  ServeUntil(*server, [](const std::vector<ServerEvent>& e) {
    return Has(e, ServerEvent::Kind::kOpened, 2);
  });
  // The system's buffers fill first, then the server's own bound.
  const std::string chunk(4096, 'x');
  std::vector<ServerEvent> events;
  std::size_t sent = 0;
  // No poll runs in this loop, so the close must be reported by Send and TakeEvents alone. The cap
  // of 256 << 20 bytes, that is 65536 chunks of 4096, keeps the loop finite if the bound is never
  // reached.
  while (!Has(events, ServerEvent::Kind::kClosed, 1) && sent < (std::size_t{256} << 20)) {
    server->Send(1, chunk);
    sent += chunk.size();
    server->TakeEvents(events);
  }
  EXPECT_TRUE(Has(events, ServerEvent::Kind::kClosed, 1));
  // The other client is served as before.
  server->Send(2, "VFOA\n");
  EXPECT_EQ(other.Receive(200), "VFOA\n");
}

TEST(LinuxStreamServerTest, OneClientTooManyIsClosedOnArrival) {
  auto server = ListenAnywhere();
  ASSERT_TRUE(server);
  std::vector<std::unique_ptr<Socket>> clients;
  // One at a time, so that none waits in the system's queue of arrivals.
  for (int i = 1; i <= StreamServer::kMostClients; ++i) {
    clients.push_back(std::make_unique<Socket>(server->Port()));
    // Each client is served until the server counts it, so every one is accepted before the next
    // connects.
    ServeUntil(*server, [&](const std::vector<ServerEvent>&) { return server->Clients() == i; });
  }
  ASSERT_EQ(server->Clients(), StreamServer::kMostClients);
  Socket extra(server->Port());
  // The extra connection is accepted and then closed by the server, which makes it readable.
  // Receive must then report the end, and the count must stay at the limit.
  ServeUntil(*server, [&](const std::vector<ServerEvent>&) { return extra.Readable(); });
  bool ended = false;
  extra.Receive(500, &ended);
  EXPECT_TRUE(ended);
  EXPECT_EQ(server->Clients(), StreamServer::kMostClients);
}

TEST(LinuxStreamServerTest, ListensOnAnIpv6Address) {
  std::string reason;
  auto server = LinuxStreamServer::Listen("::1", 0, reason);
  // A host without IPv6 loopback skips the test instead of failing it.
  if (!server) GTEST_SKIP() << "no IPv6 loopback here: " << reason;
  const int fd = socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in6 address{};
  address.sin6_family = AF_INET6;
  address.sin6_port = htons(static_cast<std::uint16_t>(server->Port()));
  address.sin6_addr = in6addr_loopback;
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(send(fd, "v\n", 2, 0), 2);
  const auto events = ServeUntil(*server, [](const std::vector<ServerEvent>& e) {
    return Has(e, ServerEvent::Kind::kReceived, 1);
  });
  EXPECT_TRUE(Has(events, ServerEvent::Kind::kReceived, 1));
  close(fd);
}

TEST(LinuxStreamServerTest, PortInUseIsRefusedWithTheReason) {
  auto first = ListenAnywhere();
  ASSERT_TRUE(first);
  std::string reason;
  const auto second = LinuxStreamServer::Listen("127.0.0.1", first->Port(), reason);
  EXPECT_FALSE(second);
  // The reason names the address as host:port, followed by the system's message for the error.
  EXPECT_EQ(reason, "127.0.0.1:" + std::to_string(first->Port()) + ": Address already in use");
  // Names under .invalid are reserved and never resolve, so this fails in resolution. Only the
  // "host:port: " start of the reason is checked, since the resolver's wording can vary.
  EXPECT_FALSE(LinuxStreamServer::Listen("no-such-host.invalid", 4532, reason));
  EXPECT_EQ(reason.rfind("no-such-host.invalid:4532: ", 0), 0u) << reason;
}

}  // namespace
}  // namespace rcv::test
