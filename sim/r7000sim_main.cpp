// r7000sim: a simulated IC-R7000 behind a pseudo-terminal, with its squelch
// cable on a Unix socket. See kUsage below, or run r7000sim --help.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "receiver.h"

namespace {

// main prints this whole for --help or -h; kCommands lists the same console commands in short form
// for the help command.
constexpr char kUsage[] = R"(Usage: r7000sim [OPTION]...
A simulated ICOM IC-R7000 receiver on a CI-V bus (address 08), for rcvdesk,
Hamlib (rigctl -m 3040) or any CI-V controller, with no hardware.

The serial line is a pseudo-terminal linked as COM1 in the current directory;
the squelch cable is a Unix stream socket LPT1 (send 'W' and a byte to write
the data register, 'R' to read one status byte back). COM1 is linked last, so
once it exists the simulator is ready. Both are removed on exit.

Every byte written to COM1 is echoed back (the CI-V bus hears itself). Frames
to 08 are answered to their sender from 08:
  00/05 set frequency (5 BCD bytes, LSB first)  01/06 set mode (02 AM, 05 FM,
  05 02 FMn, 05 00 SSB)  03 read frequency  04 read mode  07 VFO mode
  08 select memory channel 00-99  09 store into it  0B clear it.
Set commands are answered FB (accepted) or FA (refused). A blank memory
channel reports its frequency as FF. The thousands-of-MHz digit, sent as 0,
stays in the band of the 1 GHz switch (see --ghz); 25 to 1999.999999 MHz.

Options:
  --com PATH          link the serial line here (default COM1); an existing
                      symbolic link is replaced
  --lpt PATH          serve the squelch cable here (default LPT1); an existing
                      socket is replaced
  --frequency MHZ     start on this frequency (default 145.01)
  --mode NAME         start in this mode: am, fm, fmn, ssb (default fm)
  --ghz               start with the 1 GHz switch on (1000 MHz is added to a
                      frequency that arrives with thousands digit 0)
  --signal MHZ[:KHZ]  a carrier that opens the squelch within MHZ +- KHZ/2
                      (default width 10 kHz); may be repeated
  --baud N            pace the line: each byte takes 10 bit times (default 0:
                      no pacing)
  --fault NAME        inject a fault from the start; may be repeated:
                        no-echo         nothing comes back, nothing is heard
                        corrupt-echo    the byte before each FD comes back changed
                        no-answers      echo only (receiver switched off)
                        split-frames    bytes come back one at a time, 20 ms apart
                        noise           noise bytes before every answer
                        answer-delay=S  answers come S seconds late
  --report-to HEX     address of the unsolicited reports (default 00)
  --wander SECONDS    turn the dial every SECONDS, now and then onto a signal
  --log FILE          log each frame received and each event ('-': stderr)
  --quit-on-eof       end when standard input ends (by default the simulator
                      keeps running, so it may run in the background)
  --help              show this help and exit

Commands on standard input, one a line:
  dial MHZ                  turn the dial (unsolicited 00 report)
  mode am|fm|fmn|ssb        switch the mode (unsolicited 01 report)
  signal MHZ [KHZ]          add a carrier; "signal clear" removes them all,
                            "signal remove MHZ" the one centred on MHZ
  fault NAME on|off         set or clear a fault (names as for --fault)
  fault answer-delay S      answers come S seconds late (0: at once)
  fault clear               clear every fault
  mute SECONDS              the line goes silent for SECONDS: nothing heard,
                            nothing echoed, what was pending is lost
  hangup SECONDS            the line goes away (the pseudo-terminal closes and
                            COM1 disappears) and comes back after SECONDS on a
                            new pseudo-terminal
  inject HEX...             put bytes on the line, e.g. "inject 00 FE 7F"
  baud N                    change the pacing
  ghz on|off                the 1 GHz switch
  status                    show frequency, mode, channel, squelch and line
  help                      list these commands
  quit                      end the simulator
SIGTERM, SIGINT and SIGHUP end it as well.
)";

constexpr char kCommands[] =
    "dial MHZ | mode am|fm|fmn|ssb | signal MHZ [KHZ] | signal clear | signal remove MHZ |\n"
    "fault NAME on|off | fault answer-delay S | fault clear | mute S | hangup S |\n"
    "inject HEX... | baud N | ghz on|off | status | help | quit";

// Set only by OnSignal; Run tests it at the top of each round.
volatile sig_atomic_t g_quit = 0;
// Self-pipe: the handler writes a byte to the write end so the poll on the read end returns at
// once instead of waiting out its timeout.
int g_wake_pipe[2] = {-1, -1};

// Does only what a signal handler may: sets a sig_atomic_t and writes to a non-blocking pipe,
// ignoring the result, since a pipe that is already full still wakes poll.
void OnSignal(int) {
  g_quit = 1;
  const char c = 'q';
  [[maybe_unused]] ssize_t n = write(g_wake_pipe[1], &c, 1);
}

double MonotonicNow() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct ModeName {
  const char* name;
  std::uint8_t mode;
  std::uint8_t filter;
};
// Names with their CI-V mode and filter bytes; fm at index 1 is the default mode in Options.
constexpr ModeName kModes[] = {
    {"am", 0x02, 0x01}, {"fm", 0x05, 0x01}, {"fmn", 0x05, 0x02}, {"ssb", 0x05, 0x00}};

std::optional<ModeName> FindMode(const std::string& name) {
  for (const ModeName& m : kModes) {
    if (name == m.name) return m;
  }
  return std::nullopt;
}

// The reverse of FindMode: an exact pair gives its name, any other filter under mode 05 still
// reads as fm, and an unknown pair is shown in hex, e.g. mode 03 filter 01 gives "03/01".
std::string ModeText(std::uint8_t mode, std::uint8_t filter) {
  for (const ModeName& m : kModes) {
    if (m.mode == mode && m.filter == filter) return m.name;
  }
  if (mode == 0x05) return "fm";
  char text[16];
  std::snprintf(text, sizeof text, "%02X/%02X", mode, filter);
  return text;
}

// The whole string must be one finite number: "12.5" passes, "12.5k" fails on the leftover
// character, "1e999" on ERANGE and "nan" on isfinite. value may be overwritten even when false is
// returned.
bool ParseNumber(const std::string& text, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtod(text.c_str(), &end);
  return errno == 0 && *end == '\0' && std::isfinite(value);
}

// Rounds to the nearest hertz, so 145.01, which a double cannot hold exactly, still gives
// 145010000.
std::uint64_t MHzToHz(double mhz) { return static_cast<std::uint64_t>(std::llround(mhz * 1e6)); }

// Without a colon, substr(0, npos) takes the whole text: "145.5" gives centre 145.5 MHz and width
// 10 kHz, and "145.5:25" gives width 25. A zero width is allowed; a centre at or below zero is
// not.
bool ParseSignal(const std::string& text, r7000::Signal& signal) {
  const std::size_t colon = text.find(':');
  double centre = 0, width = 10.0;
  if (!ParseNumber(text.substr(0, colon), centre)) return false;
  if (colon != std::string::npos && !ParseNumber(text.substr(colon + 1), width)) return false;
  if (centre <= 0 || width < 0) return false;
  signal = r7000::Signal{centre, width};
  return true;
}

// Sets or clears one fault by name; answer-delay takes "=S" in `name` or
// its seconds in `value`.
bool SetFault(r7000::Faults& f, std::string name, bool on, double delay = -1) {
  // A name such as "answer-delay=2.5" is split here into the name and a delay of 2.5; the default
  // -1 means no delay was given, which the answer-delay case refuses when switching on.
  const std::size_t eq = name.find('=');
  if (eq != std::string::npos) {
    if (!ParseNumber(name.substr(eq + 1), delay)) return false;
    name.resize(eq);
  }
  if (name == "no-echo")
    f.no_echo = on;
  else if (name == "corrupt-echo")
    f.corrupt_echo = on;
  else if (name == "no-answers")
    f.no_answers = on;
  else if (name == "split-frames")
    f.split_frames = on;
  else if (name == "noise")
    f.noise = on;
  else if (name == "answer-delay") {
    if (on && delay < 0) return false;
    f.answer_delay = on ? delay : 0.0;
  } else {
    return false;
  }
  return true;
}

// Uppercase hex bytes separated by single spaces, e.g. "FE FE 08 E0 03 FD"; empty input gives an
// empty string.
std::string Hex(std::string_view bytes) {
  std::string out;
  char cell[4];
  for (char c : bytes) {
    std::snprintf(cell, sizeof cell, out.empty() ? "%02X" : " %02X", static_cast<unsigned char>(c));
    out += cell;
  }
  return out;
}

struct Options {
  std::string com = "COM1";
  std::string lpt = "LPT1";
  double mhz = 145.01;
  ModeName mode = kModes[1];
  bool ghz = false;
  std::vector<r7000::Signal> signals;
  double baud = 0;
  r7000::Faults faults;
  std::uint8_t report_to = 0x00;
  double wander = 0;
  std::string log;
  bool quit_on_eof = false;
};

// Returns 0 to run, 1 for --help, -1 after a usage error (already reported).
int ParseOptions(int argc, char** argv, Options& o) {
  // Each "--name=value" is split at its first '=' and then treated like "--name value"; arguments
  // not starting with "--" are never split.
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string value;
    bool has_value = false;
    const std::size_t eq = arg.find('=');
    if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg.resize(eq);
      has_value = true;
    }
    // Supplies the option's value from the '=' part or by consuming the next argument; false when
    // the last argument has none.
    auto take = [&]() -> bool {
      if (has_value) return true;
      if (i + 1 >= argc) return false;
      value = argv[++i];
      return true;
    };
    auto bad = [&](const char* why) {
      std::fprintf(stderr, "r7000sim: %s: %s\nTry 'r7000sim --help'.\n", arg.c_str(), why);
      return -1;
    };
    double number = 0;
    // Help wins at once, and any later arguments are then not checked.
    if (arg == "--help" || arg == "-h") return 1;
    if (arg == "--ghz") {
      o.ghz = true;
    } else if (arg == "--quit-on-eof") {
      o.quit_on_eof = true;
    } else if (!take()) {
      return arg.rfind("--", 0) == 0 ? bad("unknown option or missing value")
                                     : bad("unexpected argument");
    } else if (arg == "--com") {
      o.com = value;
    } else if (arg == "--lpt") {
      o.lpt = value;
    } else if (arg == "--frequency") {
      // Accepts 25 <= MHz < 2000, so 2000 itself is refused.
      if (!ParseNumber(value, number) || number < 25 || number >= 2000)
        return bad("frequency in MHz from 25 to below 2000 expected");
      o.mhz = number;
    } else if (arg == "--mode") {
      const auto m = FindMode(value);
      if (!m) return bad("am, fm, fmn or ssb expected");
      o.mode = *m;
    } else if (arg == "--signal") {
      r7000::Signal s{};
      if (!ParseSignal(value, s)) return bad("MHZ or MHZ:KHZ expected");
      o.signals.push_back(s);
    } else if (arg == "--baud") {
      if (!ParseNumber(value, number) || number < 0) return bad("a speed in baud expected");
      o.baud = number;
    } else if (arg == "--fault") {
      if (!SetFault(o.faults, value, true)) return bad("unknown fault");
    } else if (arg == "--report-to") {
      char* end = nullptr;
      const long a = std::strtol(value.c_str(), &end, 16);
      // strtol also takes a "0x" prefix or leading blanks; the empty check is needed because
      // strtol on "" leaves end at the terminator and would read as 0.
      if (value.empty() || *end || a < 0 || a > 0xFF) return bad("a hexadecimal address expected");
      o.report_to = static_cast<std::uint8_t>(a);
    } else if (arg == "--wander") {
      if (!ParseNumber(value, number) || number <= 0) return bad("seconds expected");
      o.wander = number;
    } else if (arg == "--log") {
      o.log = value;
    } else {
      return bad("unknown option");
    }
  }
  return 0;
}

class Simulator {
 public:
  // The --wander generator is seeded from std::random_device, so each run wanders differently. A
  // start frequency of 1000 MHz or more, e.g. --frequency 1240, turns the 1 GHz switch on as well.
  explicit Simulator(Options o) : opt_(std::move(o)), rng_(std::random_device{}()) {
    rx_.frequency_hz = MHzToHz(opt_.mhz);
    rx_.mode = opt_.mode.mode;
    rx_.filter = opt_.mode.filter;
    rx_.ghz_band = opt_.ghz || rx_.frequency_hz >= 1000000000;
    rx_.signals = opt_.signals;
    rx_.baud = opt_.baud;
    rx_.faults = opt_.faults;
    rx_.report_to = opt_.report_to;
  }
  // ClosePty removes the COM link, and the socket is removed only while it is still the one this
  // run bound.
  ~Simulator() {
    ClosePty();
    if (listen_fd_ >= 0) {
      close(listen_fd_);
      RemoveIfOurs(opt_.lpt, lpt_dev_, lpt_ino_);
    }
    for (const Client& c : clients_) close(c.fd);
    if (log_ && log_ != stderr) std::fclose(log_);
  }

  // The log opens first so later steps can be logged, and the socket is served before the line is
  // linked because the usage text says the simulator is ready once COM1 exists. start_ is set
  // here, so Now() counts from this point.
  bool Start() {
    if (!opt_.log.empty()) {
      log_ = opt_.log == "-" ? stderr : std::fopen(opt_.log.c_str(), "a");
      if (!log_) return Fail("cannot open the log " + opt_.log);
    }
    start_ = MonotonicNow();
    if (!ServeLpt()) return false;
    if (!OpenPty()) return false;
    if (opt_.wander > 0) next_wander_ = Now() + opt_.wander;
    Log("started: " + opt_.com + " -> " + slave_name_ + ", squelch on " + opt_.lpt);
    return true;
  }

  // The descriptor set is rebuilt every round because the line, inotify and the clients come and
  // go; each *_at index records where an entry sits, and optional entries are tested later by
  // comparing neighbouring indices.
  int Run() {
    bool stdin_open = true;
    std::string stdin_text;
    while (!g_quit && !quit_) {
      std::vector<pollfd> fds;
      fds.push_back({g_wake_pipe[0], POLLIN, 0});
      const std::size_t stdin_at = fds.size();
      if (stdin_open) fds.push_back({STDIN_FILENO, POLLIN, 0});
      const std::size_t master_at = fds.size();
      // A master with no client holding the slave reads as hung up, so polling it then would
      // return at once every round; a client joining is found through inotify or the timed check
      // instead.
      if (master_ >= 0 && connected_) fds.push_back({master_, POLLIN, 0});
      const std::size_t notify_at = fds.size();
      if (notify_ >= 0) fds.push_back({notify_, POLLIN, 0});
      const std::size_t listen_at = fds.size();
      fds.push_back({listen_fd_, POLLIN, 0});
      const std::size_t clients_at = fds.size();
      for (const Client& c : clients_) fds.push_back({c.fd, POLLIN, 0});

      const int n = poll(fds.data(), fds.size(), TimeoutMs());
      if (n < 0 && errno != EINTR) {
        Fail("poll: " + std::string(std::strerror(errno)));
        return 1;
      }
      if (n < 0) continue;

      if (stdin_open && fds[stdin_at].revents) {
        if (!ReadStdin(stdin_text)) {
          stdin_open = false;
          if (opt_.quit_on_eof) break;
        }
      }
      // master_at < notify_at proves the entry was pushed before poll, since a stdin command
      // handled just above may have closed or reopened the line.
      if (master_ >= 0 && connected_ && master_at < notify_at && fds[master_at].revents) {
        ReadMaster(fds[master_at].revents);
      }
      // The events are thrown away; any open or close of the slave only prompts a fresh look at
      // the master.
      if (notify_ >= 0 && notify_at < listen_at && fds[notify_at].revents) {
        char events[4096];
        while (read(notify_, events, sizeof events) > 0) {
        }
        CheckConnected();
      }
      // Serve the clients polled before accepting a new one: the new one
      // has no entry in `fds` yet.
      for (std::size_t i = fds.size() - clients_at; i-- > 0;) {
        // Walking from the last client keeps the indices still to visit valid when ServeClient
        // erases client i.
        if (fds[clients_at + i].revents) ServeClient(i);
      }
      if (fds[listen_at].revents) Accept();
      // Runs every round, whether or not poll timed out, so passed deadlines and due output are
      // handled at once.
      Tick();
    }
    return 0;
  }

 private:
  struct Client {
    int fd;
    bool want_value = false;
  };

  double Now() const { return MonotonicNow() - start_; }

  bool Fail(const std::string& what) {
    std::fprintf(stderr, "r7000sim: %s\n", what.c_str());
    return false;
  }

  void Log(const std::string& line) {
    if (!log_) return;
    // e.g. "     2.125 rx FE FE 08 E0 03 FD"; flushed on each line so a reader following the file
    // sees it at once.
    std::fprintf(log_, "%10.3f %s\n", Now(), line.c_str());
    std::fflush(log_);
  }

  // Removes `path` when it is still the link or socket this run made.
  static void RemoveIfOurs(const std::string& path, dev_t dev, ino_t ino) {
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && st.st_dev == dev && st.st_ino == ino) unlink(path.c_str());
  }

  // --- The squelch cable. ---

  bool ServeLpt() {
    // lstat judges and removes an existing symbolic link itself, not its target; a regular file or
    // directory at the path stops startup.
    struct stat st {};
    if (lstat(opt_.lpt.c_str(), &st) == 0) {
      if (!S_ISSOCK(st.st_mode) && !S_ISLNK(st.st_mode))
        return Fail(opt_.lpt + " exists and is not a socket; not replaced");
      unlink(opt_.lpt.c_str());
    }
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // sun_path needs room for the terminating NUL as well, hence >= and the size() + 1 copy.
    if (opt_.lpt.size() >= sizeof addr.sun_path) return Fail("socket path too long: " + opt_.lpt);
    std::memcpy(addr.sun_path, opt_.lpt.c_str(), opt_.lpt.size() + 1);
    listen_fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listen_fd_ < 0 || bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(listen_fd_, 8) != 0) {
      return Fail("cannot serve " + opt_.lpt + ": " + std::strerror(errno));
    }
    if (lstat(opt_.lpt.c_str(), &st) == 0) {
      lpt_dev_ = st.st_dev;
      lpt_ino_ = st.st_ino;
    }
    return true;
  }

  void Accept() {
    // The listening socket is non-blocking, so this accepts every waiting connection and stops at
    // EAGAIN.
    for (;;) {
      const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) return;
      clients_.push_back(Client{fd});
      Log("squelch cable connected");
    }
  }

  // 'W' and a value write the data register; 'R' reads the status back.
  void ServeClient(std::size_t i) {
    // want_value stays with the client across reads, so a 'W' and its value may arrive in separate
    // reads; lpt_data_ is shared by all clients, and bytes other than 'W' and 'R' are ignored.
    Client& c = clients_[i];
    char buf[256];
    const ssize_t n = read(c.fd, buf, sizeof buf);
    // Zero bytes means end of file; erasing the client shifts every later client down one index.
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
      close(c.fd);
      clients_.erase(clients_.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
    std::string replies;
    for (ssize_t k = 0; k < n; ++k) {
      if (c.want_value) {
        lpt_data_ = static_cast<std::uint8_t>(buf[k]);
        c.want_value = false;
      } else if (buf[k] == 'W') {
        c.want_value = true;
      } else if (buf[k] == 'R') {
        replies += static_cast<char>(rx_.PrinterStatus(lpt_data_));
      }
    }
    if (!replies.empty()) {
      [[maybe_unused]] ssize_t w = send(c.fd, replies.data(), replies.size(), MSG_NOSIGNAL);
    }
  }

  // --- The serial line. ---

  bool OpenPty() {
    // The slave is made raw so the terminal driver passes CI-V bytes through unchanged (no echo,
    // no line editing, no newline translation), and CLOCAL keeps it from waiting on modem lines.
    int slave = -1;
    if (openpty(&master_, &slave, nullptr, nullptr, nullptr) != 0)
      return Fail(std::string("cannot create a pseudo-terminal: ") + std::strerror(errno));
    slave_name_ = ttyname(slave) ? ttyname(slave) : "";
    termios t{};
    tcgetattr(slave, &t);
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    tcsetattr(slave, TCSANOW, &t);
    // Without a slave open the master reads as hung up; a client's opening
    // and closing of the slave is followed through inotify.
    close(slave);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    notify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // When the slave's device node cannot be watched, notify_ stays -1 and Tick and TimeoutMs fall
    // back to a check every 0.1 s while no client is on.
    if (notify_ >= 0 && inotify_add_watch(notify_, slave_name_.c_str(), IN_OPEN | IN_CLOSE) < 0) {
      close(notify_);
      notify_ = -1;
    }
    CheckConnected();

    struct stat st {};
    // Only a symbolic link at the COM path is ever replaced.
    if (lstat(opt_.com.c_str(), &st) == 0 && !S_ISLNK(st.st_mode))
      return Fail(opt_.com + " exists and is not a symbolic link; not replaced");
    // The link is made under a temporary name, e.g. "COM1.new4242", then renamed over COM1; rename
    // replaces it in one step, so a client never finds COM1 missing.
    const std::string temp = opt_.com + ".new" + std::to_string(getpid());
    unlink(temp.c_str());
    if (symlink(slave_name_.c_str(), temp.c_str()) != 0 ||
        rename(temp.c_str(), opt_.com.c_str()) != 0) {
      unlink(temp.c_str());
      return Fail("cannot link " + opt_.com + ": " + std::strerror(errno));
    }
    if (lstat(opt_.com.c_str(), &st) == 0) {
      com_dev_ = st.st_dev;
      com_ino_ = st.st_ino;
    }
    return true;
  }

  void ClosePty() {
    if (master_ < 0) return;
    RemoveIfOurs(opt_.com, com_dev_, com_ino_);
    close(master_);
    master_ = -1;
    if (notify_ >= 0) close(notify_);
    notify_ = -1;
    connected_ = false;
  }

  // A client holds the slave open exactly when the master is not hung up.
  void CheckConnected() {
    if (master_ < 0) return;
    pollfd p{master_, POLLIN, 0};
    // A zero timeout only samples the state; POLLHUP stays set while nobody has the slave open.
    poll(&p, 1, 0);
    const bool now_connected = !(p.revents & POLLHUP);
    if (now_connected != connected_) Log(now_connected ? "client opened the line" : "client left");
    connected_ = now_connected;
    next_check_ = Now() + 0.1;
  }

  void ReadMaster(short revents) {
    char buf[4096];
    for (;;) {
      // Reads until EAGAIN so all the client wrote reaches the receiver this round, each chunk
      // stamped with the current time.
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n > 0) {
        const std::string_view bytes(buf, static_cast<std::size_t>(n));
        LogFrames(bytes);
        rx_.Input(bytes, Now());
        rx_.frames_heard.clear();  // only tests read it; do not let it grow
        continue;
      }
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) break;
      CheckConnected();  // EIO: the client has closed the line
      break;
    }
    // The hang-up may come with the last bytes; those are read first, then the state is updated.
    if (revents & POLLHUP) CheckConnected();
  }

  // Bytes collect across reads in log_partial_ and are logged one line per frame, cut at each FD
  // byte or every 64 bytes when no FD comes; e.g. FE FE 08 E0 03 FD logs "rx FE FE 08 E0 03 FD".
  void LogFrames(std::string_view bytes) {
    if (!log_) return;
    for (char c : bytes) {
      log_partial_ += c;
      if (c == '\xFD' || log_partial_.size() >= 64) {
        Log("rx " + Hex(log_partial_));
        log_partial_.clear();
      }
    }
  }

  // Hands over what is due; with nobody on the line it is lost, as on a
  // real cable.
  void Deliver() {
    const std::string due = rx_.Output(Now());
    if (due.empty() || master_ < 0 || !connected_) return;
    [[maybe_unused]] ssize_t n = write(master_, due.data(), due.size());
  }

  // --- Timed events. ---

  void Tick() {
    const double now = Now();
    // Ending a mute restores the no-echo setting saved when it began, so a no-echo fault set
    // before the mute stays on.
    if (mute_until_ && now >= *mute_until_) {
      rx_.faults.no_echo = mute_saved_;
      mute_until_.reset();
      Log("line back from mute");
    }
    if (away_until_ && now >= *away_until_) {
      away_until_.reset();
      // After a hangup the line comes back on a fresh pseudo-terminal; if that fails, the run
      // ends.
      if (OpenPty())
        Log("line back: " + opt_.com + " -> " + slave_name_);
      else
        quit_ = true;
    }
    if (next_wander_ && now >= *next_wander_) {
      Wander();
      *next_wander_ += opt_.wander;
      // Adding the period keeps a steady rhythm; if the loop fell more than one period behind, the
      // next turn counts from now instead: wander 5, due 10, now 17 gives 15, then 22.
      if (*next_wander_ <= now) *next_wander_ = now + opt_.wander;
    }
    if (master_ >= 0 && notify_ < 0 && !connected_ && now >= next_check_) CheckConnected();
    // Comes last, so output made due by the steps above goes out this round.
    Deliver();
  }

  int TimeoutMs() const {
    // Takes the earliest pending deadline; kNever means none, and -1 then makes poll wait only for
    // descriptors. The wait is rounded up so poll does not wake just before the deadline: 0.4 ms
    // ahead waits 1 ms.
    double next = rx_.NextDue();
    if (mute_until_) next = std::min(next, *mute_until_);
    if (away_until_) next = std::min(next, *away_until_);
    if (next_wander_) next = std::min(next, *next_wander_);
    if (master_ >= 0 && notify_ < 0 && !connected_) next = std::min(next, next_check_);
    if (next >= r7000::Receiver::kNever) return -1;
    const double ms = std::ceil((next - Now()) * 1000.0);
    if (ms <= 0) return 0;
    return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
  }

  void Wander() {
    // Dial limits in Hz; the upper one is the last 12.5 kHz step below 2000 MHz.
    const std::uint64_t low = 25000000, high = 1999987500;
    std::uint64_t hz = rx_.frequency_hz;
    // One time in three, when there are carriers, the dial lands on a random carrier's centre;
    // otherwise it moves -4 to +4 steps of 12.5 kHz, e.g. 145010000 + 3 * 12500 = 145047500,
    // clamped to the limits, and zero steps can come up.
    if (!rx_.signals.empty() && std::uniform_int_distribution<int>(0, 2)(rng_) == 0) {
      const auto& s =
          rx_.signals[std::uniform_int_distribution<std::size_t>(0, rx_.signals.size() - 1)(rng_)];
      hz = MHzToHz(s.centre_mhz);
    } else {
      const int steps = std::uniform_int_distribution<int>(-4, 4)(rng_);
      const long long next = static_cast<long long>(hz) + steps * 12500LL;
      hz = static_cast<std::uint64_t>(std::clamp<long long>(next, low, high));
    }
    Log("wander to " + MHzText(hz));
    rx_.TurnDial(hz, Now());
  }

  // e.g. 145010000 Hz gives "145.010000".
  static std::string MHzText(std::uint64_t hz) {
    char text[32];
    std::snprintf(text, sizeof text, "%llu.%06llu", static_cast<unsigned long long>(hz / 1000000),
                  static_cast<unsigned long long>(hz % 1000000));
    return text;
  }

  // --- Standard input. ---

  // False at end of input (or when it cannot be read).
  bool ReadStdin(std::string& text) {
    // Complete lines run as commands in order, and an unfinished tail waits in `text` for the next
    // read; at end of input that tail still runs as a last command. A read error other than EAGAIN
    // or EINTR counts as the end.
    char buf[1024];
    const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
    if (n <= 0) {
      if (!text.empty()) Command(text);
      text.clear();
      return false;
    }
    text.append(buf, static_cast<std::size_t>(n));
    std::size_t nl;
    while ((nl = text.find('\n')) != std::string::npos) {
      std::string line = text.substr(0, nl);
      text.erase(0, nl + 1);
      Command(line);
    }
    return true;
  }

  void Reply(const std::string& text) {
    // Flushed so a process driving the simulator through a pipe sees each reply at once.
    std::fputs((text + "\n").c_str(), stdout);
    std::fflush(stdout);
  }

  void Command(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string word; in >> word;) w.push_back(word);
    // Words read with >> are never empty, so w[0][0] exists; a line whose first word starts with
    // '#' is a comment.
    if (w.empty() || w[0][0] == '#') return;
    Log("command: " + line);
    const double now = Now();
    double number = 0;
    const std::string& verb = w[0];
    // Each branch checks the word count and parses its arguments inside the condition; a command
    // that fails any check falls through to the "?" reply at the end.
    if (verb == "quit" || verb == "exit") {
      quit_ = true;
    } else if (verb == "help") {
      Reply(kCommands);
    } else if (verb == "dial" && w.size() == 2 && ParseNumber(w[1], number) && number > 0 &&
               number < 10000) {
      rx_.TurnDial(MHzToHz(number), now);
    } else if (verb == "mode" && w.size() == 2 && FindMode(w[1])) {
      const ModeName m = *FindMode(w[1]);
      rx_.SwitchMode(m.mode, m.filter, now);
    } else if (verb == "signal" && w.size() == 2 && w[1] == "clear") {
      rx_.signals.clear();
    } else if (verb == "signal" && w.size() == 3 && w[1] == "remove" && ParseNumber(w[2], number)) {
      std::erase_if(rx_.signals, [&](const r7000::Signal& s) {
        // Centres are compared in whole hertz, so "signal remove 145.5" also removes a carrier
        // given as 145.5000001.
        return MHzToHz(s.centre_mhz) == MHzToHz(number);
      });
    } else if (verb == "signal" && (w.size() == 2 || w.size() == 3)) {
      r7000::Signal s{};
      // "signal 145.5 25" is joined into "145.5:25" so the --signal parser can be used.
      if (!ParseSignal(w.size() == 3 ? w[1] + ":" + w[2] : w[1], s)) return Reply("? " + line);
      rx_.signals.push_back(s);
    } else if (verb == "fault" && w.size() == 2 && w[1] == "clear") {
      rx_.faults = r7000::Faults{};
      // Clearing every fault also ends a mute early; no_echo is already false by then.
      mute_until_.reset();
    } else if (verb == "fault" && w.size() == 3 && w[1] == "answer-delay" &&
               ParseNumber(w[2], number) && number >= 0) {
      rx_.faults.answer_delay = number;
    } else if (verb == "fault" && w.size() == 3 && (w[2] == "on" || w[2] == "off")) {
      // Because 0 is passed as the delay, "fault answer-delay on" sets a zero delay, while "fault
      // answer-delay=2 on" still takes 2.
      if (!SetFault(rx_.faults, w[1], w[2] == "on", 0.0)) return Reply("? unknown fault " + w[1]);
    } else if (verb == "mute" && w.size() == 2 && ParseNumber(w[1], number) && number >= 0) {
      // The no-echo value is saved only when a mute starts, so a second mute inside the first
      // extends it and keeps the setting from before.
      if (!mute_until_) mute_saved_ = rx_.faults.no_echo;
      rx_.faults.no_echo = true;
      rx_.ClearOutput();
      mute_until_ = now + number;
    } else if (verb == "hangup" && w.size() == 2 && ParseNumber(w[1], number) && number >= 0) {
      rx_.ClearOutput();
      // The line stays closed until Tick reaches away_until_ and reopens it; a second hangup while
      // away only moves the deadline.
      ClosePty();
      away_until_ = now + number;
    } else if (verb == "inject" && w.size() >= 2) {
      std::string bytes;
      for (std::size_t i = 1; i < w.size(); ++i) {
        char* end = nullptr;
        // Base 16 also takes a 0x prefix; "FE" gives 254, and "1FF" is refused as above 0xFF.
        const long b = std::strtol(w[i].c_str(), &end, 16);
        if (*end || b < 0 || b > 0xFF) return Reply("? not a hexadecimal byte: " + w[i]);
        bytes += static_cast<char>(b);
      }
      rx_.InjectBytes(bytes, now);
    } else if (verb == "baud" && w.size() == 2 && ParseNumber(w[1], number) && number >= 0) {
      rx_.baud = number;
    } else if (verb == "ghz" && w.size() == 2 && (w[1] == "on" || w[1] == "off")) {
      rx_.ghz_band = w[1] == "on";
    } else if (verb == "status") {
      Status();
    } else {
      Reply("? " + line + "  (try: help)");
    }
    // Sends at once whatever the command made due, such as an unsolicited report, without waiting
    // for the next poll round.
    Deliver();
  }

  // Builds one line, e.g. "frequency 145.010000 mode fm channel 00 squelch closed line idle ghz
  // off"; the line shows away after a hangup, open with a client and idle without one.
  void Status() {
    char ch[8];
    std::snprintf(ch, sizeof ch, "%02d", rx_.channel);
    std::string text = "frequency " +
                       (rx_.on_blank_channel ? std::string("blank") : MHzText(rx_.frequency_hz)) +
                       " mode " + ModeText(rx_.mode, rx_.filter) + " channel " + ch + " squelch " +
                       (rx_.SquelchOpen() ? "open" : "closed") + " line " +
                       (master_ < 0  ? "away"
                        : connected_ ? "open"
                                     : "idle") +
                       " ghz " + (rx_.ghz_band ? "on" : "off");
    Reply(text);
  }

  Options opt_;
  r7000::Receiver rx_;
  std::mt19937 rng_;
  std::FILE* log_ = nullptr;
  std::string log_partial_;
  double start_ = 0;
  bool quit_ = false;

  int master_ = -1;
  int notify_ = -1;
  bool connected_ = false;
  double next_check_ = 0;  // used only where inotify is missing
  std::string slave_name_;
  dev_t com_dev_ = 0;
  ino_t com_ino_ = 0;

  int listen_fd_ = -1;
  dev_t lpt_dev_ = 0;
  ino_t lpt_ino_ = 0;
  std::vector<Client> clients_;
  std::uint8_t lpt_data_ = 0;

  std::optional<double> next_wander_;
  std::optional<double> mute_until_;
  bool mute_saved_ = false;
  std::optional<double> away_until_;
};

}  // namespace

// Exits with 0 after --help or a normal end, 2 on a usage error, and 1 when setup or the poll loop
// fails.
int main(int argc, char** argv) {
  Options options;
  const int parsed = ParseOptions(argc, argv, options);
  if (parsed == 1) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (parsed < 0) return 2;

  // Started with standard descriptors closed: keep 0 to 2 from being reused
  // for the line or the socket.
  for (int fd = 0; fd <= 2; ++fd) {
    // open returns the lowest free descriptor, so a closed 0 gets /dev/null on 0 itself, where it
    // is kept; it is duplicated only when it lands elsewhere.
    if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
      const int null = open("/dev/null", O_RDWR);
      if (null >= 0 && null != fd) {
        dup2(null, fd);
        close(null);
      }
    }
  }

  if (pipe2(g_wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) return 1;
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
  // A write to a socket or line whose reader has gone then fails with EPIPE instead of ending the
  // process.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGTTIN, SIG_IGN);  // in the background, a terminal read just fails

  int status = 1;
  {
    // The inner scope destroys the simulator, which removes its link and socket before main
    // returns.
    Simulator sim(std::move(options));
    if (sim.Start()) status = sim.Run();
  }
  return status;
}
