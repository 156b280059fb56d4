// The stream server on Linux: a non-blocking TCP listening socket and its
// clients, watched through the descriptors the platform's wait polls.
#pragma once

#include <poll.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/stream_server.h"

namespace rcv {

class LinuxStreamServer : public StreamServer {
 public:
  // Binds and listens on host:port (a name, an IPv4 or an IPv6 address);
  // nullptr, with the reason in words ("127.0.0.1:4532: Address already in
  // use"), when it cannot.
  static std::unique_ptr<LinuxStreamServer> Listen(const std::string& host, int port,
                                                   std::string& reason);
  ~LinuxStreamServer() override;
  LinuxStreamServer(const LinuxStreamServer&) = delete;
  LinuxStreamServer& operator=(const LinuxStreamServer&) = delete;

  void TakeEvents(std::vector<ServerEvent>& events) override;
  void Send(int client, std::string_view bytes) override;
  void Close(int client) override;

  // The descriptors to poll and what for: the listener, every client for
  // input, and for output those with bytes held.
  void AddPollFds(std::vector<pollfd>& fds) const;
  // Takes the results of a poll of the descriptors AddPollFds gave, from
  // `fds[first]` on: accepts, reads and writes.
  void OnPollEvents(const std::vector<pollfd>& fds, std::size_t first);
  // Events wait to be taken.
  bool HasEvents() const { return !events_.empty(); }
  // The port it listens on (useful when 0 asked the system for one).
  int Port() const { return port_; }
  int Clients() const { return static_cast<int>(clients_.size()); }

 private:
  struct Client {
    int fd;
    std::string held;  // written when the client takes it
  };
  explicit LinuxStreamServer(int fd, int port) : listener_(fd), port_(port) {}
  void Accept();
  void ReadFrom(int id, Client& client);
  // Writes what is held; false when the client has gone.
  bool Flush(Client& client);
  void Drop(int id, bool tell);

  int listener_;
  int port_;
  int next_id_ = 1;
  std::map<int, Client> clients_;
  std::vector<ServerEvent> events_;
};

}  // namespace rcv
