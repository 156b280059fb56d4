/*
 * Simulates the platform for tests with a virtual clock now, a time-ordered queue of scripted
 * keys, one serial port with an optional peer, printer-port registers, external commands,
 * in-memory files and a stream server fed by scheduled client events. Waits never sleep: WaitFor
 * moves now to the earliest of the deadline, the next scripted key, the peer's next event and the
 * server's next event. It throws VirtualIdle when nothing is left to happen and VirtualStop past
 * stop_time. Counters and logs record what the program did, and the error fields inject failures.
 */
#include "virtual_platform.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "library/unicode_text.h"

namespace rcv {

// Example: with keys at 1.0, 2.0 and 2.0, a new key at 2.0 goes fourth, after both of them.
void VirtualPlatform::KeyAt(double at, std::string key) {
  // Keys stay in time order; equal times keep the order they were given.
  auto pos = std::upper_bound(keys_.begin(), keys_.end(), at,
                              [](double t, const ScriptedKey& k) { return t < k.at; });
  keys_.insert(pos, ScriptedKey{at, std::move(key)});
}

// Cuts the text at the lengths CharacterAt reports, so a character of several bytes stays one key;
// empty text gives no keys.
std::vector<std::string> KeysOf(std::string_view text) {
  std::vector<std::string> keys;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = CharacterAt(text, at).length;
    keys.emplace_back(text.substr(at, length));
    at += length;
  }
  return keys;
}

void VirtualPlatform::Type(std::string_view text) {
  for (std::string& key : KeysOf(text)) Key(std::move(key));
}

void VirtualPlatform::Extended(int scan_code) {
  Key(std::string{'\0', static_cast<char>(scan_code)});
}

// Ctrl-C never reaches the program as a key: like the terminal layer, the
// keyboard turns it into a request to leave.
void VirtualPlatform::TakeDueControlC() const {
  // Only keys already due are scanned, so a later Ctrl-C waits in the queue until the clock
  // reaches it. This const method changes keys_ and quit_, so those members are mutable.
  for (auto it = keys_.begin(); it != keys_.end() && it->at <= now;) {
    if (it->key == "\x03") {
      it = keys_.erase(it);
      quit_ = true;
    } else {
      ++it;
    }
  }
}

// The Ctrl-C pass runs first, so a due Ctrl-C is never reported as a key.
bool VirtualPlatform::KeyDue() const {
  TakeDueControlC();
  return !keys_.empty() && keys_.front().at <= now;
}

bool VirtualPlatform::QuitRequested() const {
  TakeDueControlC();
  return quit_;
}

std::string VirtualPlatform::ReadKey() {
  if (!KeyDue()) return {};
  std::string key = std::move(keys_.front().key);
  keys_.pop_front();
  return key;
}

void VirtualPlatform::PullSerial() {
  if (peer && serial_open) rx_ += peer->Transmit(now);
}

void VirtualPlatform::Wait(double deadline) { WaitFor(deadline, true); }

void VirtualPlatform::WaitSerial(double deadline) { WaitFor(deadline, false); }

// With keys false, pending keys do not end the wait, but a quit request, incoming bytes, the
// deadline and server events still do.
void VirtualPlatform::WaitFor(double deadline, bool keys) {
  ++wait_calls;
  for (;;) {
    PullSerial();
    // These are checked before the clock moves, so a deadline already passed returns at once
    // without advancing time.
    if (QuitRequested() || (keys && KeyDue()) || !rx_.empty() || deadline <= now) return;
    if (listening && network.EventDue()) return;
    // next becomes the earliest moment anything can happen; the loop jumps now there and checks
    // again.
    double next = deadline;
    if (listening) next = std::min(next, network.NextDue());
    // Keys not yet due wake the clock too: a Ctrl-C among them ends any wait.
    for (const auto& k : keys_) {
      // keys_ is in time order, so the first key after now is the earliest one.
      if (k.at > now) {
        next = std::min(next, k.at);
        break;
      }
    }
    if (peer && serial_open) next = std::min(next, peer->NextDue());
    // With nothing left to wait for and no finite deadline, the wait could never end. Past
    // stop_time, the clock is pinned to stop_time before the run is stopped.
    if (next >= kNoDeadline) throw VirtualIdle{};
    if (next > stop_time) {
      now = stop_time;
      throw VirtualStop{};
    }
    if (next > now) now = next;
  }
}

// Fails if the port is already open or not in serial_ports. For example, port 2 with no
// serial_device gives "COM2: not there".
bool VirtualPlatform::OpenSerial(int port, long baud) {
  if (serial_open || !serial_ports.count(port)) {
    const std::string name = "COM" + std::to_string(port);
    serial_failure_port_ = serial_device.empty() ? name : name + " (" + serial_device + ")";
    serial_failure_ = serial_failure_port_ + (serial_open ? ": open already" : ": not there");
    return false;
  }
  serial_open = true;
  serial_port = port;
  serial_baud = baud;
  ++serial_opens;
  return true;
}

std::string VirtualPlatform::SerialFailure() const { return serial_failure_; }

void VirtualPlatform::CloseSerial() { serial_open = false; }

// An injected error is thrown once and then cleared, so the next read goes through. The result
// counts only the newly added bytes; out is appended to.
std::size_t VirtualPlatform::ReadSerial(std::string& out) {
  if (serial_read_error) {
    const int e = serial_read_error;
    serial_read_error = 0;
    throw ProgramError{e};
  }
  PullSerial();
  const std::size_t n = rx_.size();
  out += rx_;
  rx_.clear();
  return n;
}

// Bytes are recorded even with no peer; the peer sees them only while the port is open.
void VirtualPlatform::WriteSerial(std::string_view bytes) {
  if (serial_write_error) {
    const int e = serial_write_error;
    serial_write_error = 0;
    throw ProgramError{e};
  }
  serial_written.append(bytes);
  if (peer && serial_open) peer->Receive(bytes, now);
}

std::uint16_t VirtualPlatform::PrinterPortBase(int n) {
  return n >= 1 && n <= 3 ? printer_bases[n - 1] : 0;
}

// Every write is logged. A write to a configured base latches that port's data register, which
// PortIn hands to printer_status.
void VirtualPlatform::PortOut(std::uint16_t address, std::uint8_t value) {
  port_writes.emplace_back(address, value);
  for (int i = 0; i < 3; ++i) {
    if (printer_bases[i] && printer_bases[i] == address) data_registers_[i] = value;
  }
}

// Reading base + 1 returns printer_status's answer for the latched data value, or 0x7F if there is
// no printer_status; any other address reads 0xFF.
std::uint8_t VirtualPlatform::PortIn(std::uint16_t address) {
  for (int i = 0; i < 3; ++i) {
    if (printer_bases[i] && printer_bases[i] + 1 == address) {
      return printer_status ? printer_status(address, data_registers_[i]) : 0x7F;
    }
  }
  return 0xFF;
}

int VirtualPlatform::RunCommand(const std::string& line, const std::string& argument,
                                const std::function<void()>& meanwhile) {
  commands.push_back(line);
  command_arguments.push_back(argument);
  // The command takes its time; the server's events due meanwhile are
  // served as they come.
  const double end = now + command_seconds;
  // Each pass moves the clock to the server's next event and lets meanwhile take it. If the take
  // count did not change, nothing consumes the event, so the loop stops instead of spinning on it.
  while (listening && meanwhile && network.NextDue() <= end) {
    now = std::max(now, network.NextDue());
    const std::size_t takes = network.takes();
    meanwhile();
    if (network.takes() == takes) break;  // nobody takes them
  }
  now = std::max(now, end);
  return command_status;
}

StreamServer* VirtualPlatform::Listen(const std::string& host, int port, std::string& reason) {
  listen_host = host;
  listen_port = port;
  if (!listen_failure.empty()) {
    reason = listen_failure;
    return nullptr;
  }
  listening = true;
  return &network;
}

// --- The virtual stream server. ---

void VirtualStreamServer::Schedule(double at, ServerEvent event) {
  auto pos = std::upper_bound(scheduled_.begin(), scheduled_.end(), at,
                              [](double t, const Scheduled& e) { return t < e.at; });
  scheduled_.insert(pos, Scheduled{at, std::move(event)});
}

int VirtualStreamServer::Connect(double at) {
  const int id = next_id_++;
  Schedule(at, ServerEvent{ServerEvent::Kind::kOpened, id, {}});
  return id;
}

void VirtualStreamServer::ClientSends(int client, std::string bytes, double at) {
  Schedule(at, ServerEvent{ServerEvent::Kind::kReceived, client, std::move(bytes)});
}

void VirtualStreamServer::ClientCloses(int client, double at) {
  Schedule(at, ServerEvent{ServerEvent::Kind::kClosed, client, {}});
}

// Events queued by Send come out before the scheduled events that are due at now_.
void VirtualStreamServer::TakeEvents(std::vector<ServerEvent>& events) {
  ++takes_;
  for (ServerEvent& e : ready_) events.push_back(std::move(e));
  ready_.clear();
  while (!scheduled_.empty() && scheduled_.front().at <= now_) {
    ServerEvent e = std::move(scheduled_.front().event);
    scheduled_.pop_front();
    // Nothing more comes from a client the program has closed.
    if (e.kind == ServerEvent::Kind::kOpened) open_.insert(e.client);
    // A client that is not open has its events dropped, including any events scheduled before its
    // kOpened.
    if (!open_.count(e.client)) continue;
    // Removing the client on close drops any later scheduled events for it as well.
    if (e.kind == ServerEvent::Kind::kClosed) open_.erase(e.client);
    events.push_back(std::move(e));
  }
}

// Clients in held_ have their output counted. Once the total passes kMostHeldOutput, the client is
// closed from the program's side and a kClosed event waits for the next TakeEvents.
void VirtualStreamServer::Send(int client, std::string_view bytes) {
  if (!open_.count(client)) return;
  sent_[client].append(bytes);
  const auto held = held_.find(client);
  if (held == held_.end()) return;
  held->second += bytes.size();
  if (held->second > kMostHeldOutput) {
    open_.erase(client);
    closed_by_program_.insert(client);
    ready_.push_back(ServerEvent{ServerEvent::Kind::kClosed, client, {}});
  }
}

void VirtualStreamServer::Close(int client) {
  if (open_.erase(client)) closed_by_program_.insert(client);
}

std::string VirtualStreamServer::SentTo(int client) const {
  const auto it = sent_.find(client);
  return it == sent_.end() ? std::string() : it->second;
}

bool VirtualStreamServer::EventDue() const {
  return !ready_.empty() || (!scheduled_.empty() && scheduled_.front().at <= now_);
}

double VirtualStreamServer::NextDue() const {
  if (!ready_.empty()) return now_;
  return scheduled_.empty() ? Platform::kNoDeadline : scheduled_.front().at;
}

std::string VirtualPlatform::LocalDateTime() const {
  using namespace std::chrono;
  const long long seconds = wall_start + static_cast<long long>(std::floor(now));
  // Divides rounding toward minus infinity, so moments before the epoch fall in the previous day:
  // seconds -1 gives day -1 and in_day 86399, which is 23:59:59.
  const sys_days day{days{seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400}};
  const long long in_day = seconds - day.time_since_epoch().count() * 86400LL;
  const year_month_day ymd{day};
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02lld:%02lld:%02lld", int{ymd.year()},
                unsigned{ymd.month()}, unsigned{ymd.day()}, in_day / 3600, in_day / 60 % 60,
                in_day % 60);
  return text;
}

Platform::AppendResult VirtualPlatform::AppendToFile(const std::string& name,
                                                     std::string_view bytes, std::string& reason) {
  ++append_calls;
  const auto file = files.find(name);
  // An unknown file is not created, and kNoFile comes before any injected error. Unlike the serial
  // errors, append_error is not cleared, so every append fails while it is set.
  if (file == files.end()) return AppendResult::kNoFile;
  if (!append_error.empty()) {
    reason = append_error;
    return AppendResult::kFailed;
  }
  file->second.append(bytes);
  return AppendResult::kAppended;
}

}  // namespace rcv
