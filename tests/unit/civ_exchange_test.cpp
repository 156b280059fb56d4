// The command exchange on the virtual clock, against a scripted far end of
// the serial line that echoes or stays silent, answers or not.
#include "link/civ_exchange.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "bytes.h"
#include "core/program_state.h"
#include "library/frequency_text.h"
#include "link/reply_parsing.h"
#include "link/serial_port.h"
#include "radio/tuning.h"
#include "virtual_platform.h"

namespace rcv {
namespace {

const std::string kReport145 =
    Bytes({0xFE, 0xFE, 0xE0, 0x08, 0x03, 0x00, 0x00, 0x01, 0x45, 0x01, 0xFD});
const std::string kAccepted = Bytes({0xFE, 0xFE, 0xE0, 0x08, 0xFB, 0xFD});

// Thrown when the program keeps asking the line for bytes while the clock
// stands still: it is polling instead of sleeping.
struct Spinning {};

// The far end of the line: records every write with its time, echoes writes
// made from `echo_from` on, sends `answer` behind each echo, and any
// scripted bytes.  Writes made before `spoil_until` collide: `spoil` of the
// echo comes back in its place, and `tail` (the rest of a longer frame of
// the receiver, say) `tail_delay` after it.
class ScriptedPeer : public SerialPeer {
 public:
  struct Write {
    double at;
    std::string bytes;
  };

  double echo_from = 0;
  double echo_delay = 0.05;
  double spoil_until = 0;
  std::function<std::string(const std::string&)> spoil;
  std::string tail;
  double tail_delay = 0;
  std::string answer;
  double answer_delay = 0.1;
  std::vector<Write> writes;

  void SendAt(double at, std::string bytes) { out_.push_back({at, std::move(bytes)}); }

  void Receive(std::string_view bytes, double now) override {
    writes.push_back({now, std::string(bytes)});
    if (now < echo_from) return;  // nobody on the line
    if (now < spoil_until) {
      SendAt(now + echo_delay, spoil(std::string(bytes)));
      if (!tail.empty()) SendAt(now + echo_delay + tail_delay, tail);
      return;
    }
    SendAt(now + echo_delay, std::string(bytes));
    if (!answer.empty()) SendAt(now + answer_delay, answer);
  }

  std::string Transmit(double now) override {
    polls_at_same_time_ = now == last_poll_ ? polls_at_same_time_ + 1 : 0;
    last_poll_ = now;
    if (polls_at_same_time_ > 1000) throw Spinning{};
    std::stable_sort(out_.begin(), out_.end(),
                     [](const Write& a, const Write& b) { return a.at < b.at; });
    std::string due;
    while (!out_.empty() && out_.front().at <= now) {
      due += out_.front().bytes;
      out_.erase(out_.begin());
    }
    return due;
  }

  double NextDue() const override {
    double next = Platform::kNoDeadline;
    for (const Write& w : out_) next = std::min(next, w.at);
    return next;
  }

 private:
  std::vector<Write> out_;
  double last_poll_ = -1;
  int polls_at_same_time_ = 0;
};

class CivExchangeTest : public ::testing::Test {
 protected:
  CivExchangeTest() : s(io) {
    io.peer = &peer;
    io.OpenSerial(1, 1200);
    s.PortOpen = true;
    InstallReceivePath(s);
    s.ErrorHandlerInForce = true;
    io.stop_time = 60;  // an exchange that never ends fails instead of hanging
  }

  std::vector<double> WriteTimes() const {
    std::vector<double> times;
    for (const auto& w : peer.writes) times.push_back(w.at);
    return times;
  }

  VirtualPlatform io;
  ScriptedPeer peer;
  ProgramState s;
};

// ---- The bytes of each command ----

struct FrameCase {
  const char* name;
  int command;
  std::string data;
  std::string frame;
  unsigned char address = kDefaultReceiverAddress;
};

void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

class CommandFrameTest : public CivExchangeTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(CommandFrameTest, WritesOneFrameInOneWrite) {
  const FrameCase& c = GetParam();
  s.ReceiverAddress = c.address;
  SendCommand(s, c.command, c.data);
  ASSERT_EQ(peer.writes.size(), 1u);
  EXPECT_EQ(peer.writes[0].bytes, c.frame);
  EXPECT_EQ(io.serial_written, c.frame);
  EXPECT_EQ(s.LastSentBody, c.frame.substr(2, c.frame.size() - 3));
  EXPECT_TRUE(s.AckSeen);
  EXPECT_FALSE(s.AnswerSeen);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, CommandFrameTest,
    ::testing::Values(
        FrameCase{"ClearChannel", 0x0B, "", Bytes({0xFE, 0xFE, 0x08, 0xE0, 0x0B, 0xFD})},
        FrameCase{"ReadFrequency", 0x03, "", Bytes({0xFE, 0xFE, 0x08, 0xE0, 0x03, 0xFD})},
        FrameCase{"SetFrequency", 0x00, FrequencyData("0145.010000"),
                  Bytes({0xFE, 0xFE, 0x08, 0xE0, 0x00, 0x00, 0x00, 0x01, 0x45, 0x01, 0xFD})},
        FrameCase{"SetNarrowFm", 0x01, ModeData("3"),
                  Bytes({0xFE, 0xFE, 0x08, 0xE0, 0x01, 0x05, 0x02, 0xFD})},
        FrameCase{"SelectChannel", 0x08, ChannelData("42"),
                  Bytes({0xFE, 0xFE, 0x08, 0xE0, 0x08, 0x42, 0xFD})},
        FrameCase{"ReceiverAt34", 0x03, "", Bytes({0xFE, 0xFE, 0x34, 0xE0, 0x03, 0xFD}), 0x34},
        FrameCase{"ReceiverAtDF", 0x00, FrequencyData("0145.010000"),
                  Bytes({0xFE, 0xFE, 0xDF, 0xE0, 0x00, 0x00, 0x00, 0x01, 0x45, 0x01, 0xFD}), 0xDF},
        // Line-end, end-of-file and zero bytes go out unchanged.
        FrameCase{"ControlBytesInTheData", 0x00, Bytes({0x0D, 0x0A, 0x1A, 0x00, 0x00}),
                  Bytes({0xFE, 0xFE, 0x08, 0xE0, 0x00, 0x0D, 0x0A, 0x1A, 0x00, 0x00, 0xFD})}),
    [](const ::testing::TestParamInfo<FrameCase>& param) { return std::string(param.param.name); });

TEST_F(CivExchangeTest, FreqReadWithTheReceiverAnswering) {
  peer.answer = kReport145;
  s.Frequency = "0430.000000";
  FreqRead(s);
  ASSERT_EQ(peer.writes.size(), 1u);
  EXPECT_EQ(peer.writes[0].bytes, Bytes({0xFE, 0xFE, 0x08, 0xE0, 0x03, 0xFD}));
  EXPECT_TRUE(s.AckSeen);
  EXPECT_TRUE(s.AnswerSeen);
  EXPECT_EQ(s.Frequency, "0145.010000");
  // Taken as soon as the report was in, not at the end of the time-out.
  EXPECT_EQ(io.now, peer.answer_delay);
}

// ---- Writing again until the echo comes ----

TEST_F(CivExchangeTest, SilentLineGetsTheFrameEveryOneAndAHalfSeconds) {
  peer.echo_from = 4.0;  // the interface is plugged in at 4 s
  SendCommand(s, 0x03, "");
  EXPECT_EQ(WriteTimes(), (std::vector<double>{0.0, 1.5, 3.0, 4.5}));
  for (const auto& w : peer.writes) EXPECT_EQ(w.bytes, Bytes({0xFE, 0xFE, 0x08, 0xE0, 0x03, 0xFD}));
  EXPECT_EQ(io.now, 4.5 + peer.echo_delay);
  EXPECT_TRUE(s.AckSeen);
  // It slept between looks rather than polling.
  EXPECT_LE(io.wait_calls, 2 * peer.writes.size());
}

// ---- Writing again after a collision ----

// The line at 1200 baud: a byte time, and the quiet after which a frame
// that collided is written again.
constexpr double kByteTime = 10.0 / 1200;
constexpr double kQuiet = 3 * kByteTime + 0.005;

struct CollisionCase {
  const char* name;
  std::function<std::string(const std::string&)> spoil;
  std::string tail;
  double tail_delay;
};

void PrintTo(const CollisionCase& c, std::ostream* os) { *os << c.name; }

class CollisionTest : public CivExchangeTest,
                      public ::testing::WithParamInterface<CollisionCase> {};

// What collided ends where the last of its bytes ends; the frame goes again
// once the line has been quiet for three byte times and 5 ms after it, not
// at the echo time-out.
TEST_P(CollisionTest, FrameWrittenAgainOnceTheLineIsQuiet) {
  const CollisionCase& c = GetParam();
  peer.spoil_until = 0.01;  // the first write only
  peer.spoil = c.spoil;
  peer.tail = c.tail;
  peer.tail_delay = c.tail_delay;
  SendCommand(s, 0x00, FrequencyData("0145.010000"));
  const double quiet_from = peer.echo_delay + c.tail_delay;
  ASSERT_EQ(peer.writes.size(), 2u);
  EXPECT_NEAR(peer.writes[1].at, quiet_from + kQuiet, 1e-9);
  EXPECT_EQ(peer.writes[1].bytes, peer.writes[0].bytes);
  EXPECT_TRUE(s.AckSeen);
  EXPECT_NEAR(io.now, peer.writes[1].at + peer.echo_delay, 1e-9);
}

// The receiver's dial report FE FE 00 08 00 (146.52 MHz) FD.
const std::string kDialReport =
    Bytes({0xFE, 0xFE, 0x00, 0x08, 0x00, 0x00, 0x00, 0x52, 0x46, 0x01, 0xFD});

std::string AndedWith(const std::string& echo, const std::string& other) {
  std::string out = echo;
  for (std::size_t i = 0; i < out.size() && i < other.size(); ++i) out[i] &= other[i];
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Collisions, CollisionTest,
    ::testing::Values(CollisionCase{"DataByteChanged",
                                    [](const std::string& e) {
                                      std::string out = e;
                                      out[out.size() - 2] ^= 0x01;
                                      return out;
                                    },
                                    "", 0},
                      CollisionCase{"JamBytes",
                                    [](const std::string& e) {
                                      return e.substr(0, 5) + Bytes({0xFC, 0xFC});
                                    },
                                    "", 0},
                      // The report started with the frame: each pair of bytes ANDed.
                      CollisionCase{"GarbledByAReport",
                                    [](const std::string& e) {
                                      return AndedWith(e, kDialReport.substr(0, 11));
                                    },
                                    "", 0},
                      CollisionCase{"ReceiverFrameOverTheEcho",
                                    [](const std::string& e) {
                                      return e.substr(0, 4) + kDialReport.substr(0, 6);
                                    },
                                    kDialReport.substr(6), 0.02},
                      CollisionCase{"NoiseKeepsTheLineBusy",
                                    [](const std::string& e) {
                                      return e.substr(0, 3) + Bytes({0x00, 0x7F});
                                    },
                                    Bytes({0x12, 0x00, 0x34}), 0.02}),
    [](const auto& p) { return std::string(p.param.name); });

// A line that garbles every frame gets three quick repeats, then the
// frame every 1.5 s until the echo comes; the next frame may repeat
// quickly again.
TEST_F(CivExchangeTest, ThreeCollisionsThenTheEchoTimeOut) {
  peer.spoil_until = 3.0;
  peer.spoil = [](const std::string& e) { return e.substr(0, 3) + Bytes({0xFC, 0xFC}); };
  SendCommand(s, 0x03, "");
  const double quick = peer.echo_delay + kQuiet;
  const std::vector<double> expected = {0.0,       quick,           2 * quick,
                                        3 * quick, 3 * quick + 1.5, 3 * quick + 3.0};
  ASSERT_EQ(peer.writes.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(peer.writes[i].at, expected[i], 1e-9) << i;
  }
  EXPECT_TRUE(s.AckSeen);

  peer.spoil_until = io.now + 0.01;
  const double start = io.now;
  SendCommand(s, 0x04, "");
  ASSERT_EQ(peer.writes.size(), expected.size() + 2);
  EXPECT_NEAR(peer.writes.back().at, start + quick, 1e-9);
}

// A report that arrives after the echo's place on a line that gives no
// echo is no collision: the frame still goes every 1.5 s.
TEST_F(CivExchangeTest, ReportOnALineWithoutEchoKeepsTheSlowPace) {
  peer.echo_from = 4.0;
  for (double at : {0.3, 1.6, 3.2}) peer.SendAt(at, kDialReport);
  SendCommand(s, 0x03, "");
  EXPECT_EQ(WriteTimes(), (std::vector<double>{0.0, 1.5, 3.0, 4.5}));
  EXPECT_EQ(s.Frequency, "0146.520000");
}

TEST_F(CivExchangeTest, KeysTypedMeanwhileStayWaitingWithoutWakingTheWait) {
  peer.echo_from = 2.0;
  peer.answer = kReport145;
  io.Key("7");
  io.KeyAt(0.5, "8");
  SendCommand(s, 0x03, "");
  EXPECT_TRUE(WaitAnswer(s, 1.0));
  EXPECT_EQ(WriteTimes(), (std::vector<double>{0.0, 1.5, 3.0}));
  EXPECT_EQ(io.KeysWaiting(), 2u);
  EXPECT_EQ(io.ReadKey(), "7");
}

// ---- Answers ----

TEST_F(CivExchangeTest, ReportDuringTheEchoWaitIsAnAnswerAtOnce) {
  peer.echo_delay = 0.2;
  peer.SendAt(0.1, kReport145);  // the dial was turned meanwhile
  SendCommand(s, 0x09, "");
  const double after_echo = io.now;
  const std::size_t waits = io.wait_calls;
  EXPECT_TRUE(WaitAnswer(s, 1.5));
  EXPECT_EQ(io.now, after_echo);
  EXPECT_EQ(io.wait_calls, waits);
  EXPECT_EQ(s.Frequency, "0145.010000");
}

TEST_F(CivExchangeTest, AnswerBeforeTheLastWriteDoesNotCount) {
  peer.echo_from = 1.0;
  peer.SendAt(0.5, kAccepted);  // seen during the first, unechoed attempt
  SendCommand(s, 0x08, ChannelData("07"));
  EXPECT_EQ(WriteTimes(), (std::vector<double>{0.0, 1.5}));
  EXPECT_FALSE(s.AnswerSeen);
  EXPECT_FALSE(WaitAnswer(s, 1.0));
}

TEST_F(CivExchangeTest, EchoIsNoAnswer) {
  SendCommand(s, 0x04, "");
  EXPECT_TRUE(s.AckSeen);
  EXPECT_FALSE(WaitAnswer(s, 1.0));
}

TEST_F(CivExchangeTest, AnswerTimeOutEndsAtTheDeadline) {
  for (double timeout : {1.0, 1.5}) {
    SendCommand(s, 0x03, "");
    const double start = io.now;
    EXPECT_FALSE(WaitAnswer(s, timeout)) << timeout;
    EXPECT_EQ(io.now, start + timeout) << timeout;
  }
}

TEST_F(CivExchangeTest, LateAnswerStillAppliedWhenItArrives) {
  peer.answer = kReport145;
  peer.answer_delay = 1.3;
  s.Frequency = "0430.000000";
  FreqRead(s);
  EXPECT_FALSE(s.AnswerSeen);
  EXPECT_EQ(s.Frequency, "0430.000000");
  EXPECT_TRUE(WaitAnswer(s, 1.0));
  EXPECT_EQ(s.Frequency, "0145.010000");
  EXPECT_EQ(io.now, 1.3);
}

TEST_F(CivExchangeTest, ZeroTimeOutStillLooksOnce) {
  SendCommand(s, 0x03, "");
  const double start = io.now;
  const std::size_t waits = io.wait_calls;
  EXPECT_FALSE(WaitAnswer(s, 0));

  s.RxBuffer = kReport145;  // received but not parsed yet
  EXPECT_TRUE(WaitAnswer(s, 0));
  EXPECT_EQ(s.Frequency, "0145.010000");

  s.AckSeen = false;
  s.RxBuffer = Bytes({0xFE, 0xFE, 0x08, 0xE0, 0x03, 0xFD});
  EXPECT_TRUE(WaitAck(s, 0));
  EXPECT_EQ(io.now, start);
  EXPECT_EQ(io.wait_calls, waits);
}

}  // namespace
}  // namespace rcv
