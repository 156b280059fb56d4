// The rigctld server of the real rcvdesk against the real r7000sim, over
// real sockets: the protocol table, Hamlib's own rigctl as a client, a set
// during a seek, a client that never reads, and a port already taken.
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "journey_fixture.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// A loopback socket bound to a port the system chose, and that port.
int BoundSocket(int& port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(fd);
    return -1;
  }
  port = ntohs(address.sin_port);
  return fd;
}

// A port nobody listens on just now.
int FreePort() {
  int port = 0;
  const int fd = BoundSocket(port);
  if (fd >= 0) close(fd);
  return port;
}

// A rigctld client on its own socket; every wait keeps the desk's terminal
// drained, as a terminal emulator would.
class RigClient {
 public:
  RigClient(Desk& desk, int port) : desk_(desk) {
    const auto deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline) {
      fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(static_cast<std::uint16_t>(port));
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) break;
      close(fd_);
      fd_ = -1;
      desk_.Pause(Duration(50));
    }
  }
  ~RigClient() {
    if (fd_ >= 0) close(fd_);
  }
  RigClient(const RigClient&) = delete;
  RigClient& operator=(const RigClient&) = delete;

  bool connected() const { return fd_ >= 0; }
  int fd() const { return fd_; }

  void Send(std::string_view bytes) {
    ASSERT_EQ(send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
  }

  // What has come once at least `count` bytes have, or the patience ran out.
  std::string Receive(std::size_t count, Duration patience = kPatience) {
    const auto deadline = Clock::now() + patience;
    while (received_.size() < count && Clock::now() < deadline && !ended_) {
      TakeIn(10);
      desk_.Pause(Duration(0));
    }
    std::string got = received_.substr(0, std::min(count, received_.size()));
    received_.erase(0, got.size());
    return got;
  }

  // Whatever else arrives within `d`.
  std::string Rest(Duration d) {
    const auto deadline = Clock::now() + d;
    while (Clock::now() < deadline && !ended_) {
      TakeIn(10);
      desk_.Pause(Duration(0));
    }
    return std::exchange(received_, {});
  }

  // Reads and throws away until the server closes; false when it does not
  // within the patience.
  bool DrainUntilClosed() {
    const auto deadline = Clock::now() + kPatience;
    while (!ended_ && Clock::now() < deadline) {
      TakeIn(10);
      received_.clear();
      desk_.Pause(Duration(0));
    }
    return ended_;
  }

 private:
  void TakeIn(int ms) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return;
    char buf[65536];
    const ssize_t n = recv(fd_, buf, sizeof buf, 0);
    if (n <= 0) {
      ended_ = true;
      return;
    }
    received_.append(buf, static_cast<std::size_t>(n));
  }

  Desk& desk_;
  int fd_ = -1;
  std::string received_;
  bool ended_ = false;
};

class RigctldJourney : public JourneyFixture {
 protected:
  void SitDownServing(const std::vector<std::string>& receiver_options = {}) {
    port = FreePort();
    ASSERT_GT(port, 0);
    ASSERT_TRUE(desk.StartReceiver(receiver_options));
    desk.Start(25, 80, {}, {"--rigctld=" + std::to_string(port)});
    ASSERT_TRUE(desk.WaitForMainScreen());
  }

  int port = 0;
};

// One exchange of the table: what the client sends, in pieces sent apart,
// and the answer it must get, byte for byte.
struct Exchange {
  const char* what;
  std::vector<std::string> pieces;
  std::string answer;
};

TEST_F(RigctldJourney, ProtocolTable) {
  ASSERT_NO_FATAL_FAILURE(SitDownServing());
  ASSERT_TRUE(desk.WaitForValue(kFrequencySpot, "0145.010000"));
  RigClient client(desk, port);
  ASSERT_TRUE(client.connected());

  const std::string f = "145010000\n";
  const std::vector<Exchange> table = {
      // Forms of a get.
      {"short form", {"f\n"}, f},
      {"long form", {"\\get_freq\n"}, f},
      {"extended", {"+f\n"}, "get_freq:\nFrequency: 145010000\nRPRT 0\n"},
      {"extended long form", {"+\\get_freq\n"}, "get_freq:\nFrequency: 145010000\nRPRT 0\n"},
      {"extended with a separator", {";f\n"}, "get_freq:;Frequency: 145010000;RPRT 0\n"},
      {"CR LF", {"f\r\n"}, f},
      {"several in one line", {"fmv\n"}, "145010000\nWFM\n150000\nVFOA\n"},
      {"joined in one packet", {"f\nv\n"}, f + "VFOA\n"},
      {"split over packets", {"\\get_", "fr", "eq\r", "\n"}, f},
      {"VFO token", {"f currVFO\n"}, f},
      // The other gets.
      {"split", {"s\n"}, "0\nVFOA\n"},
      {"squelch as PTT", {"t\n"}, "0\n"},
      {"squelch as DCD", {"\\get_dcd\n"}, "0\n"},
      {"gpredict's raw byte", {"\x8B\n"}, "0\n"},
      {"power", {"\\get_powerstat\n"}, "1\n"},
      {"VFO mode", {"\\chk_vfo\n"}, "0\n"},
      {"VFO mode extended", {"+\\chk_vfo\n"}, "ChkVFO: 0\n"},
      {"lock mode", {"\\get_lock_mode\n"}, "0\n"},
      {"set VFO", {"V VFOA\n"}, "RPRT 0\n"},
      {"set the current VFO", {"V currVFO\n"}, "RPRT 0\n"},
      {"satellite passes", {"AOS\nLOS\n"}, "RPRT 0\nRPRT 0\n"},
      // Errors.
      {"below the range", {"F 24999999\n"}, "RPRT -1\n"},
      {"above the range", {"F 2000000000\n"}, "RPRT -1\n"},
      {"not a number", {"F 145.5MHz\n"}, "RPRT -1\n"},
      {"no such VFO", {"V VFOB\n"}, "RPRT -1\n"},
      {"no such mode", {"M PKTUSB 0\n"}, "RPRT -1\n"},
      {"unknown long command", {"\\get_nothing\n"}, "RPRT -11\n"},
      {"a command the receiver lacks", {"L AF 0.5\n"}, "RPRT -11\n"},
      {"extended error", {"+F 10\n"}, "set_freq: 10\nRPRT -1\n"},
      // Frequencies, and the screen follows.
      {"set", {"F 145500000\n"}, "RPRT 0\n"},
      {"read back", {"f\n"}, "145500000\n"},
      {"with decimals and blanks", {"F  145600000.000000 \n"}, "RPRT 0\n"},
      {"with a VFO first", {"F VFOA 145700000\nf\n"}, "RPRT 0\n145700000\n"},
      {"extended set", {"+\\set_freq 145800000\n"}, "set_freq: 145800000\nRPRT 0\n"},
  };
  for (const Exchange& e : table) {
    SCOPED_TRACE(e.what);
    for (std::size_t i = 0; i < e.pieces.size(); ++i) {
      if (i > 0) desk.Pause(Duration(30));
      client.Send(e.pieces[i]);
    }
    EXPECT_EQ(client.Receive(e.answer.size()), e.answer);
  }
  ASSERT_TRUE(desk.WaitForValue(kFrequencySpot, "0145.800000"));
  EXPECT_TRUE(WaitForReceiverAt("145.800000"));

  // The modes both ways, each shown on the screen as the key would.
  struct ModeCase {
    const char* set;
    const char* shown;
    const char* read_back;
  };
  for (const ModeCase& m : {
           ModeCase{"AM", "AM ", "AM\n6000\n"},
           ModeCase{"WFM", "FM ", "WFM\n150000\n"},
           ModeCase{"FM", "FMn", "FM\n15000\n"},
           ModeCase{"USB", "SSB", "USB\n2800\n"},
           ModeCase{"FMN", "FMn", "FM\n15000\n"},
           ModeCase{"LSB", "SSB", "USB\n2800\n"},
           ModeCase{"WFM", "FM ", "WFM\n150000\n"},
           ModeCase{"CW", "SSB", "USB\n2800\n"},
       }) {
    SCOPED_TRACE(m.set);
    client.Send(std::string("M ") + m.set + " 0\n");
    EXPECT_EQ(client.Receive(7), "RPRT 0\n");
    EXPECT_TRUE(desk.WaitForValue(kModeSpot, m.shown));
    client.Send("m\n");
    EXPECT_EQ(client.Receive(std::string(m.read_back).size()), m.read_back);
  }
  client.Send("M AM -1\n+m\n");
  EXPECT_EQ(client.Receive(7), "RPRT 0\n");
  const std::string extended = "get_mode:\nMode: AM\nPassband: 6000\nRPRT 0\n";
  EXPECT_EQ(client.Receive(extended.size()), extended);

  // Nothing more than asked for, then q closes.
  EXPECT_EQ(client.Rest(Duration(200)), "");
  client.Send("q\n");
  EXPECT_EQ(client.Receive(7), "RPRT 0\n");
  EXPECT_TRUE(client.DrainUntilClosed());
  LeaveWithEsc();
}

// Runs a program with its output on a pipe, keeping the desk drained
// meanwhile; its output, or "(failed)" when it could not run.
std::string RunBeside(Desk& desk, const std::vector<std::string>& argv, int& status) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return "(failed)";
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    dup2(out[1], 2);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(out[1]);
  fcntl(out[0], F_SETFL, O_NONBLOCK);
  std::string text;
  for (;;) {
    char buf[4096];
    const ssize_t n = read(out[0], buf, sizeof buf);
    if (n > 0) {
      text.append(buf, static_cast<std::size_t>(n));
      continue;
    }
    if (n == 0) break;
    desk.Pause(Duration(10));
  }
  close(out[0]);
  waitpid(pid, &status, 0);
  return text;
}

bool RigctlInstalled() { return system("command -v rigctl >/dev/null 2>&1") == 0; }

TEST_F(RigctldJourney, HamlibsRigctlReadsAndSetsFrequencyAndMode) {
  if (!RigctlInstalled()) GTEST_SKIP() << "Hamlib's rigctl is not installed";
  ASSERT_NO_FATAL_FAILURE(SitDownServing());
  ASSERT_TRUE(desk.WaitForValue(kFrequencySpot, "0145.010000"));
  const std::string address = "127.0.0.1:" + std::to_string(port);
  auto rigctl = [&](std::vector<std::string> commands) {
    std::vector<std::string> argv{"timeout", "30", "rigctl", "-m", "2", "-r", address};
    argv.insert(argv.end(), commands.begin(), commands.end());
    int status = -1;
    const std::string out = RunBeside(desk, argv, status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    return out;
  };

  EXPECT_EQ(rigctl({"f", "m"}), "145010000\nWFM\n150000\n");
  EXPECT_EQ(rigctl({"F", "433925000"}), "");
  EXPECT_TRUE(desk.WaitForValue(kFrequencySpot, "0433.925000"));
  EXPECT_TRUE(WaitForReceiverAt("433.925000"));
  EXPECT_EQ(rigctl({"M", "AM", "0"}), "");
  EXPECT_TRUE(desk.WaitForValue(kModeSpot, "AM "));
  // A fresh client reads what the receiver reported.
  EXPECT_EQ(rigctl({"f", "m"}), "433925000\nAM\n6000\n");
  // The identification follows, as after a key.
  EXPECT_TRUE(desk.WaitForScreen(
      [](const VtScreen& s) { return s.Cells(14, 9, 66).starts_with("Unidentified frequency"); },
      "the frequency identified"));
  LeaveWithEsc();
}

TEST_F(RigctldJourney, SetDuringASeekEndsItAndIsCarriedOut) {
  ASSERT_NO_FATAL_FAILURE(SitDownServing({"--baud", "9600"}));
  ASSERT_TRUE(desk.WaitForValue(kFrequencySpot, "0145.010000"));
  RigClient client(desk, port);
  ASSERT_TRUE(client.connected());
  desk.Type("]");
  // The seek is under way: the frequency moves on.
  ASSERT_TRUE(desk.WaitForScreen(
      [](const VtScreen& s) { return s.Cells(6, 9, 11) > "0145.013000"; }, "the seek moving"));
  client.Send("f\n");
  const std::string during = client.Receive(10);
  EXPECT_GT(during, "145013000\n") << "a get during the seek tells where it is";
  client.Send("F 146520000\n");
  EXPECT_EQ(client.Receive(7), "RPRT 0\n");
  ASSERT_TRUE(desk.WaitForValue(kFrequencySpot, "0146.520000"));
  EXPECT_TRUE(WaitForReceiverAt("146.520000"));
  // The seek is over: the receiver stays where the set put it.
  desk.Pause(Duration(1500));
  EXPECT_EQ(desk.Value(kFrequencySpot), "0146.520000");
  EXPECT_TRUE(WaitForReceiverAt("146.520000"));
  client.Send("f\n");
  EXPECT_EQ(client.Receive(10), "146520000\n");
  LeaveWithEsc();
}

TEST_F(RigctldJourney, ClientThatNeverReadsDoesNotStallTheKeyboard) {
  ASSERT_NO_FATAL_FAILURE(SitDownServing());
  ASSERT_TRUE(desk.WaitForValue(kFrequencySpot, "0145.010000"));
  RigClient flood(desk, port);
  ASSERT_TRUE(flood.connected());
  RigClient polite(desk, port);
  ASSERT_TRUE(polite.connected());
  fcntl(flood.fd(), F_SETFL, O_NONBLOCK);
  // Gets as fast as they go, their answers never read, and keys meanwhile.
  std::string gets;
  for (int i = 0; i < 4096; ++i) gets += "f\n";
  std::size_t sent = 0;
  bool refused = false;
  bool pressed = false;
  const auto deadline = Clock::now() + kPatience;
  while (!refused && sent < (std::size_t{64} << 20) && Clock::now() < deadline) {
    const ssize_t n = send(flood.fd(), gets.data(), gets.size(), MSG_NOSIGNAL);
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) refused = true;
    if (n > 0) sent += static_cast<std::size_t>(n);
    // The key goes in once the flood is under way.
    if (sent > 0 && !pressed) {
      desk.Press(Key::kUp);
      pressed = true;
    }
    desk.Pause(Duration(1));
  }
  ASSERT_TRUE(pressed) << "the flood never got going";
  // The key was served, and another client is answered.
  EXPECT_TRUE(desk.WaitForValue(kFrequencySpot, "0145.011000"));
  polite.Send("f\n");
  EXPECT_EQ(polite.Receive(10), "145011000\n");
  // The flooding client has been closed by the desk.
  EXPECT_TRUE(flood.DrainUntilClosed());
  desk.Press(Key::kUp);
  EXPECT_TRUE(desk.WaitForValue(kFrequencySpot, "0145.012000"));
  LeaveWithEsc();
}

TEST_F(RigctldJourney, SixteenClientsAtOnce) {
  ASSERT_NO_FATAL_FAILURE(SitDownServing());
  ASSERT_TRUE(desk.WaitForValue(kFrequencySpot, "0145.010000"));
  std::vector<std::unique_ptr<RigClient>> clients;
  for (int i = 0; i < 16; ++i) {
    clients.push_back(std::make_unique<RigClient>(desk, port));
    ASSERT_TRUE(clients.back()->connected());
  }
  for (auto& c : clients) c->Send("f\n");
  for (auto& c : clients) EXPECT_EQ(c->Receive(10), "145010000\n");
  clients[3]->Send("F 145020000\n");
  EXPECT_EQ(clients[3]->Receive(7), "RPRT 0\n");
  for (auto& c : clients) c->Send("f\n");
  for (auto& c : clients) EXPECT_EQ(c->Receive(10), "145020000\n");
  LeaveWithEsc();
}

TEST_F(RigctldJourney, WhileTheEditorRunsGetsAreAnsweredAndSetsRefused) {
  // An "editor" that keeps the terminal for a while and then ends.
  std::string settings = kDefaultSettings;
  settings.replace(settings.find("EDLIN"), 5, "sh -c 'sleep 3' editor");
  desk.WriteFile("RCVDESK.CFG", settings);
  ASSERT_NO_FATAL_FAILURE(SitDownServing());
  ASSERT_TRUE(desk.WaitForValue(kFrequencySpot, "0145.010000"));
  RigClient client(desk, port);
  ASSERT_TRUE(client.connected());
  desk.Type("E");
  // The editor has the terminal: the main screen is gone.
  ASSERT_TRUE(desk.WaitForScreen([](const VtScreen& s) { return !MainScreenShown(s); },
                                 "the editor's turn"));
  client.Send("f\nF 146000000\n");
  EXPECT_EQ(client.Receive(18), "145010000\nRPRT -9\n");
  // Answered while the editor still had the terminal, not once it was over.
  EXPECT_FALSE(MainScreenShown(desk.Screen()));
  ASSERT_TRUE(desk.WaitForMainScreen());
  EXPECT_EQ(desk.Value(kFrequencySpot), "0145.010000");
  client.Send("F 146000000\n");
  EXPECT_EQ(client.Receive(7), "RPRT 0\n");
  EXPECT_TRUE(desk.WaitForValue(kFrequencySpot, "0146.000000"));
  LeaveWithEsc();
}

TEST_F(RigctldJourney, PortTakenIsToldOnRow17AndTheDeskCarriesOn) {
  int taken = 0;
  const int holder = BoundSocket(taken);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(listen(holder, 1), 0);
  ASSERT_TRUE(desk.StartReceiver());
  desk.Start(25, 80, {}, {"--rigctld=" + std::to_string(taken)});
  ASSERT_TRUE(desk.WaitForMainScreen());
  EXPECT_TRUE(desk.WaitForText("rigctld server not started: 127.0.0.1:" + std::to_string(taken) +
                               ": Address already in use"));
  desk.Press(Key::kUp);
  EXPECT_TRUE(desk.WaitForValue(kFrequencySpot, "0145.011000"));
  close(holder);
  LeaveWithEsc();
}

}  // namespace
}  // namespace e2e
