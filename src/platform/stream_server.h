// A TCP server for a line protocol, served from the platform's one wait:
// it accepts clients, reads what they send and writes what the program
// answers, never blocking.  The program takes what happened as events.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rcv {

struct ServerEvent {
  enum class Kind { kOpened, kReceived, kClosed };
  Kind kind;
  int client;         // numbered from 1 in order of arrival, never reused
  std::string bytes;  // kReceived: what the client sent
};

class StreamServer {
 public:
  // The most clients at once; one more is closed as soon as it arrives.
  static constexpr int kMostClients = 64;
  // The most bytes held for a client that does not read its answers; past
  // it the client is closed, so that it cannot hold up anything else.
  static constexpr std::size_t kMostHeldOutput = 64 * 1024;

  virtual ~StreamServer() = default;

  // Appends what happened since the last call, in order.
  virtual void TakeEvents(std::vector<ServerEvent>& events) = 0;
  // Sends bytes to a client: at once as far as it takes them, the rest
  // while the program waits.  A client gone is ignored; one whose held
  // output passes kMostHeldOutput is closed (a kClosed event follows).
  virtual void Send(int client, std::string_view bytes) = 0;
  // Closes a client after a last try at writing what it is owed.  No
  // event follows.
  virtual void Close(int client) = 0;
};

}  // namespace rcv
