// The rigctld server: Hamlib's network protocol for the receiver on the
// desk.  Gets are answered at once from what the program knows; sets are
// carried out by the foreground with the operations of the keys, at the
// main loop or the scan screen, and answered once the receiver has
// reported back.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/remote_control.h"
#include "library/listen_address.h"
#include "platform/stream_server.h"
#include "rigctld/command_reader.h"

namespace rcv {

class RigctldServer : public RemoteControl {
 public:
  explicit RigctldServer(ListenAddress address) : address_(std::move(address)) {}

  // Listens; a failure is told on row 17 and the desk carries on without.
  void Start(ProgramState& s) override;
  void Serve(ProgramState& s) override;
  bool SetWaiting() const override;
  void RunSets(ProgramState& s) override;

  bool Listening() const { return server_ != nullptr; }
  int Clients() const { return static_cast<int>(clients_.size()); }

 private:
  struct Client {
    LineReader reader;
    std::string line;  // the line being worked through, from `at`
    std::size_t at = 0;
    bool has_line = false;
    std::optional<Command> waiting;  // a set waiting for the foreground
    bool running = false;            // and being carried out
    std::uint64_t order = 0;         // when it came, across clients
  };

  void TakeEvents();
  // Answers the client's commands in order until a set has to wait or its
  // input runs out; `answers`, owed already, go out first.  The answers to
  // one line go out together, however many commands it held.
  void Advance(ProgramState& s, int id, std::string answers = {});
  // The answer to a command that is answered at once.
  std::string Reply(const ProgramState& s, const Command& command) const;
  // Runs a set; Hamlib's code for what became of it.
  int CarryOut(ProgramState& s, const Command& command);
  void Send(int id, const std::string& bytes);

  ListenAddress address_;
  StreamServer* server_ = nullptr;
  std::map<int, Client> clients_;
  std::vector<ServerEvent> events_;
  std::uint64_t next_order_ = 0;
  bool serving_ = false;
  bool running_sets_ = false;
};

}  // namespace rcv
