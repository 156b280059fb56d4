// The platform for tests: an 80 x 25 cell grid, scripted keys, a clock that
// moves only while the program waits, and an in-memory serial line whose far
// end is a SerialPeer (the receiver simulator or a test's own fake).
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/cell_grid.h"
#include "platform/platform.h"

namespace rcv {

// The far end of the virtual serial line.
class SerialPeer {
 public:
  virtual ~SerialPeer() = default;
  // Bytes the program wrote, at virtual time `now`.
  virtual void Receive(std::string_view bytes, double now) = 0;
  // Bytes due for the program by `now`, taken out of the peer.
  virtual std::string Transmit(double now) = 0;
  // When the next byte becomes due, or Platform::kNoDeadline.
  virtual double NextDue() const = 0;
};

// The keys that type `text`: each character (its UTF-8) a key of its own.
std::vector<std::string> KeysOf(std::string_view text);

// The stream server for tests: clients are scripted at virtual times, and
// everything the program sends each client is kept.
class VirtualStreamServer : public StreamServer {
 public:
  explicit VirtualStreamServer(const double& clock) : now_(clock) {}

  void TakeEvents(std::vector<ServerEvent>& events) override;
  void Send(int client, std::string_view bytes) override;
  void Close(int client) override;

  // --- Scripting, for tests. ---
  // A client that connects at `at`; returns its number.
  int Connect(double at);
  void ClientSends(int client, std::string bytes, double at);
  void ClientCloses(int client, double at);
  // A client that reads nothing from now on: what it is sent is held, and
  // past the bound the server closes it.
  void StopsReading(int client) { held_[client]; }

  // Everything the program sent to a client, in order.
  std::string SentTo(int client) const;
  bool ClosedByProgram(int client) const { return closed_by_program_.count(client) > 0; }

  // Whether an event is due by the clock, and when the next one is.
  bool EventDue() const;
  double NextDue() const;
  // How often the program has taken events.
  std::size_t takes() const { return takes_; }

 private:
  struct Scheduled {
    double at;
    ServerEvent event;
  };
  void Schedule(double at, ServerEvent event);

  std::deque<Scheduled> scheduled_;  // in time order
  std::vector<ServerEvent> ready_;   // due at once (a client closed for not reading)
  std::map<int, std::string> sent_;
  std::map<int, std::size_t> held_;
  std::set<int> open_;
  std::set<int> closed_by_program_;
  int next_id_ = 1;
  std::size_t takes_ = 0;
  const double& now_;
};

// Thrown by Wait when the program would sleep with nothing left to wake it:
// no deadline, no scripted key, nothing due on the serial line.
struct VirtualIdle {};
// Thrown by Wait when the clock would pass `stop_time`.
struct VirtualStop {};

class VirtualPlatform : public Platform {
 public:
  // Screen.
  void ClearScreen() override { screen.Clear(); }
  void MoveCursor(int row, int column) override { screen.MoveCursor(row, column); }
  int CursorRow() const override { return screen.CursorRow(); }
  int CursorColumn() const override { return screen.CursorColumn(); }
  void Write(std::string_view bytes) override { screen.Write(bytes); }
  void NewLine() override { screen.NewLine(); }
  void ShowCursor(bool visible) override { screen.ShowCursor(visible); }

  std::string ReadKey() override;
  double Now() const override { return now; }
  void Wait(double deadline) override;
  void WaitSerial(double deadline) override;
  bool QuitRequested() const override;

  bool OpenSerial(int port, long baud) override;
  std::string SerialFailure() const override;
  std::string SerialFailurePort() const override { return serial_failure_port_; }
  void CloseSerial() override;
  std::size_t ReadSerial(std::string& out) override;
  void WriteSerial(std::string_view bytes) override;

  std::uint16_t PrinterPortBase(int n) override;
  void PortOut(std::uint16_t address, std::uint8_t value) override;
  std::uint8_t PortIn(std::uint16_t address) override;

  using Platform::RunCommand;
  int RunCommand(const std::string& line, const std::string& argument,
                 const std::function<void()>& meanwhile) override;
  bool CommandExists(const std::string& name) const override {
    return installed_commands.count(name) > 0;
  }
  std::string Environment(const std::string& name) const override {
    const auto it = environment.find(name);
    return it != environment.end() ? it->second : "";
  }

  StreamServer* Listen(const std::string& host, int port, std::string& reason) override;

  std::string LocalDateTime() const override;
  AppendResult AppendToFile(const std::string& name, std::string_view bytes,
                            std::string& reason) override;

  // --- Scripting, for tests. ---
  // A key (one character, or a zero byte and a scan code) that becomes
  // available at virtual time `at` (now, when omitted).
  void KeyAt(double at, std::string key);
  void Key(std::string key) { KeyAt(now, std::move(key)); }
  // Each character of `text` (UTF-8) as a key of its own, available now.
  void Type(std::string_view text);
  // An extended key: zero byte and scan code, available now.
  void Extended(int scan_code);
  void RequestQuit() { quit_ = true; }
  std::size_t KeysWaiting() const { return keys_.size(); }

  CellGrid screen;
  double now = 0.0;
  double stop_time = kNoDeadline;
  std::size_t wait_calls = 0;

  // Serial line.
  SerialPeer* peer = nullptr;
  std::set<int> serial_ports{1, 2};  // the ports that exist
  std::string serial_device;         // the device behind them, named in a failure when set
  bool serial_open = false;
  int serial_port = 0;
  long serial_baud = 0;
  int serial_opens = 0;
  std::string serial_written;  // everything the program wrote, in order
  int serial_write_error = 0;  // thrown (once) by the next write when set
  int serial_read_error = 0;   // thrown (once) by the next read when set

  // Printer ports: BIOS table words, the data registers written, and the
  // status a port shows for the value on its data register.
  std::array<std::uint16_t, 3> printer_bases{0x378, 0, 0};
  std::vector<std::pair<std::uint16_t, std::uint8_t>> port_writes;
  std::function<std::uint8_t(std::uint16_t status_address, std::uint8_t data)> printer_status;

  // Command lines run with their arguments, and the status each returns;
  // each runs this long in virtual time.
  std::vector<std::string> commands;
  std::vector<std::string> command_arguments;
  int command_status = 0;
  double command_seconds = 0;
  // The programs the command interpreter finds, and the environment.
  std::set<std::string> installed_commands;
  std::map<std::string, std::string> environment;

  // The network: the server, whether it listens, where, and why it cannot
  // (when set, Listen fails with it).
  VirtualStreamServer network{now};
  bool listening = false;
  std::string listen_host;
  int listen_port = 0;
  std::string listen_failure;

  // The wall clock: seconds since 1970-01-01T00:00:00 local time when the
  // virtual clock reads 0.
  long long wall_start = 1'797'033'600;  // 2026-12-12T00:00:00
  // Files that exist, by name, with their contents.  While append_error is
  // set, appending fails with it as the reason.
  std::map<std::string, std::string> files;
  std::string append_error;
  int append_calls = 0;

 private:
  struct ScriptedKey {
    double at;
    std::string key;
  };
  void PullSerial();
  void WaitFor(double deadline, bool keys);
  void TakeDueControlC() const;
  bool KeyDue() const;

  mutable std::deque<ScriptedKey> keys_;
  mutable bool quit_ = false;
  std::string rx_;
  std::string serial_failure_;
  std::string serial_failure_port_;
  std::array<std::uint8_t, 3> data_registers_{};
};

}  // namespace rcv
