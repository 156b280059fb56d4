#include "rigctld/rigctld_server.h"

#include <utility>

#include "core/program_state.h"
#include "radio/tuning.h"
#include "rigctld/answers.h"
#include "rigctld/rig_description.h"
#include "screen/field_editing.h"
#include "screen/layout.h"
#include "screen/row_notice.h"

namespace rcv {
namespace {

// The names the one VFO goes by.
bool OurVfo(const std::string& name) {
  return name.empty() || name == "VFOA" || name == "currVFO" || name == "VFO" || name == "Main" ||
         name == "MainA" || name == "RX";
}

bool IsSet(Action action) { return action == Action::kSetFreq || action == Action::kSetMode; }

// Hamlib's code for a set whose arguments are wrong, or 0.
int CheckSet(const Command& c) {
  if (!OurVfo(c.vfo)) return kRigInvalid;
  if (c.action == Action::kSetFreq) {
    if (c.arguments_missing || !HertzArgument(c.arguments[0])) return kRigInvalid;
    return kRigOk;
  }
  // M with its mode; the passband may be left out.
  if (c.arguments.empty() || !DeskModeOf(c.arguments[0])) return kRigInvalid;
  if (c.arguments.size() > 1 && !PassbandArgument(c.arguments[1])) return kRigInvalid;
  return kRigOk;
}

// Holds a flag up while a scope runs, however it ends.
class RunningMark {
 public:
  explicit RunningMark(bool& flag) : flag_(flag) { flag_ = true; }
  ~RunningMark() { flag_ = false; }
  RunningMark(const RunningMark&) = delete;
  RunningMark& operator=(const RunningMark&) = delete;

 private:
  bool& flag_;
};

}  // namespace

void RigctldServer::Start(ProgramState& s) {
  std::string reason;
  server_ = s.io.Listen(address_.host, address_.port, reason);
  if (server_) return;
  ShowCentredNotice(s, "rigctld server not started: " + reason);
}

void RigctldServer::Send(int id, const std::string& bytes) {
  if (server_ && !bytes.empty()) server_->Send(id, bytes);
}

void RigctldServer::TakeEvents() {
  events_.clear();
  server_->TakeEvents(events_);
  for (ServerEvent& e : events_) {
    switch (e.kind) {
      case ServerEvent::Kind::kOpened: clients_[e.client]; break;
      case ServerEvent::Kind::kReceived: {
        const auto it = clients_.find(e.client);
        if (it == clients_.end()) break;
        // A line past the bound, or a flood while a set waits: the client
        // goes, and whatever it asked with it.
        if (!it->second.reader.Feed(e.bytes)) {
          server_->Close(e.client);
          clients_.erase(it);
        }
        break;
      }
      case ServerEvent::Kind::kClosed: clients_.erase(e.client); break;
    }
  }
}

void RigctldServer::Serve(ProgramState& s) {
  if (!server_ || serving_) return;
  RunningMark serving(serving_);
  TakeEvents();
  std::vector<int> ids;
  for (const auto& [id, client] : clients_) ids.push_back(id);
  for (int id : ids) {
    Client& client = clients_.at(id);
    std::string answers;
    // While the user is asked something, no set waits for him.
    if (s.PromptsOpen > 0 && client.waiting && !client.running) {
      answers = Answer(*client.waiting, kRigRejected);
      client.waiting.reset();
    }
    Advance(s, id, std::move(answers));
  }
}

bool RigctldServer::SetWaiting() const {
  for (const auto& [id, client] : clients_) {
    if (client.waiting && !client.running) return true;
  }
  return false;
}

void RigctldServer::Advance(ProgramState& s, int id, std::string answers) {
  const auto it = clients_.find(id);
  if (it == clients_.end()) return;
  Client& c = it->second;
  while (!c.waiting) {
    if (!c.has_line) {
      auto line = c.reader.NextLine();
      if (!line) break;
      c.line = std::move(*line);
      c.at = 0;
      c.has_line = true;
    }
    std::optional<Command> command = NextCommand(c.line, c.at);
    if (!command) {
      // A line's answers go out together, in one write.
      c.has_line = false;
      Send(id, std::exchange(answers, {}));
      continue;
    }
    if (command->action == Action::kQuit) {
      Send(id, answers + "RPRT 0\n");
      if (server_) server_->Close(id);
      clients_.erase(it);
      return;
    }
    if (!IsSet(command->action)) {
      answers += Reply(s, *command);
    } else if (const int code = CheckSet(*command); code != kRigOk) {
      answers += Answer(*command, code);
    } else if (s.PromptsOpen > 0) {
      answers += Answer(*command, kRigRejected);
    } else {
      c.waiting = std::move(command);
      c.order = next_order_++;
    }
    // A long line of commands is answered as it goes, not gathered without
    // bound.
    if (answers.size() >= StreamServer::kMostHeldOutput) {
      Send(id, answers);
      answers.clear();
    }
  }
  Send(id, answers);
}

std::string RigctldServer::Reply(const ProgramState& s, const Command& c) const {
  const bool vfo_ok = OurVfo(c.vfo);
  switch (c.action) {
    case Action::kGetFreq: {
      if (!vfo_ok) return Answer(c, kRigInvalid);
      const auto hz = HertzOf(s.Frequency);
      // A blank channel has no frequency to tell.
      if (!hz) return Answer(c, kRigNotAvailable);
      return Answer(c, kRigOk, {{"Frequency", std::to_string(*hz)}});
    }
    case Action::kGetMode: {
      if (!vfo_ok) return Answer(c, kRigInvalid);
      const auto mode = HamlibModeOf(s.Mode);
      if (!mode) return Answer(c, kRigNotAvailable);
      return Answer(c, kRigOk,
                    {{"Mode", mode->name}, {"Passband", std::to_string(mode->passband_hz)}});
    }
    case Action::kSetVfo:
      return Answer(c, !c.arguments_missing && OurVfo(c.arguments[0]) && !c.arguments[0].empty()
                           ? kRigOk
                           : kRigInvalid);
    case Action::kGetVfo: return Answer(c, kRigOk, {{"VFO", "VFOA"}});
    case Action::kGetSplitVfo:
      if (!vfo_ok) return Answer(c, kRigInvalid);
      return Answer(c, kRigOk, {{"Split", "0"}, {"TX VFO", "VFOA"}});
    case Action::kGetPtt:
    case Action::kGetDcd:
      if (!vfo_ok) return Answer(c, kRigInvalid);
      return Answer(c, kRigOk,
                    {{c.action == Action::kGetPtt ? "PTT" : "DCD", s.SquelchOpen ? "1" : "0"}});
    case Action::kGetPowerstat: return Answer(c, kRigOk, {{"Power Status", "1"}});
    // Hamlib's own clients ask before every mode set, and set nothing
    // unless told the mode is not locked.
    case Action::kGetLockMode: return Answer(c, kRigOk, {{"Locked", "0"}});
    case Action::kChkVfo: return Answer(c, kRigOk, {{"ChkVFO", "0"}});
    case Action::kDumpState: return Answer(c, kRigOk, {{"", DumpStateText()}});
    case Action::kDumpCaps: return Answer(c, kRigOk, {{"", DumpCapsText()}});
    case Action::kSetVfoOpt:
      return Answer(c, !c.arguments_missing && (c.arguments[0] == "0" || c.arguments[0] == "1")
                           ? kRigOk
                           : kRigInvalid);
    case Action::kSatellitePass: return Answer(c, kRigOk);
    default: return Answer(c, kRigNotAvailable);
  }
}

int RigctldServer::CarryOut(ProgramState& s, const Command& c) {
  s.RefusalSeen = false;
  if (c.action == Action::kSetFreq) {
    const std::uint32_t reports = s.FrequencyReports;
    FreqSetTo(s, FrequencyTextOf(*HertzArgument(c.arguments[0])));
    if (s.RefusalSeen) return kRigRejected;
    return s.FrequencyReports != reports ? kRigOk : kRigTimeout;
  }
  const std::uint32_t reports = s.ModeReports;
  ModeSet(s, *DeskModeOf(c.arguments[0]));
  // The key shows the mode at once; a client is told once the receiver has
  // reported it.
  ModeRead(s);
  if (s.RefusalSeen) return kRigRejected;
  return s.ModeReports != reports ? kRigOk : kRigTimeout;
}

void RigctldServer::RunSets(ProgramState& s) {
  if (running_sets_) return;
  RunningMark sets(running_sets_);
  for (;;) {
    int id = 0;
    std::uint64_t first = 0;
    for (const auto& [client_id, client] : clients_) {
      if (client.waiting && !client.running && (id == 0 || client.order < first)) {
        id = client_id;
        first = client.order;
      }
    }
    if (id == 0) return;
    const Command command = *clients_[id].waiting;
    int code = kRigOk;
    {
      // The client may go while its set runs (Serve runs in the waits).
      struct Running {
        RigctldServer& server;
        int id;
        explicit Running(RigctldServer& r, int i) : server(r), id(i) { Mark(true); }
        ~Running() { Mark(false); }
        void Mark(bool on) {
          const auto it = server.clients_.find(id);
          if (it == server.clients_.end()) return;
          it->second.running = on;
          if (!on) it->second.waiting.reset();
        }
      } running(*this, id);
      code = CarryOut(s, command);
    }
    if (!clients_.count(id)) continue;
    Advance(s, id, Answer(command, code));
  }
}

}  // namespace rcv
