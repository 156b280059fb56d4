// The rigctld server inside the whole program, on the virtual platform with
// the receiver simulator: what clients are answered in each state of the
// desk, how sets go through the keys' operations, and how clients that
// misbehave are dealt with.
#include "rigctld/rigctld_server.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "desk/main_loop.h"
#include "desk/startup.h"
#include "desk_fixture.h"

namespace rcv::test {
namespace {

const std::string kUp{'\0', 72};

class RigctldServerTest : public DeskTest {
 protected:
  RigctldServerTest() {
    // Each exchange takes the receiver's time, as on a real line, so that
    // a seek has steps to be interrupted between.
    rx.faults.answer_delay = 0.02;
    s.Remote = &server;
  }

  // Runs the program from start-up, or carries on with its main loop,
  // until the virtual clock reaches `until`.
  void RunTo(double until) {
    io.stop_time = until;
    try {
      if (started_) {
        RunWithExits(s, MainLoop);
      } else {
        started_ = true;
        RunProgram(s);
      }
    } catch (const VirtualStop&) {
    } catch (const VirtualIdle&) {
      // Waiting for a key that no script gives.
    }
  }

  // A client that connects at `at` and sends `text` right after.
  int Client(double at, const std::string& text) {
    const int c = io.network.Connect(at);
    io.network.ClientSends(c, text, at + 0.001);
    return c;
  }

  std::string Sent(int client) const { return io.network.SentTo(client); }
  std::string FrequencyShown() const { return io.screen.Row(6).substr(8, 11); }
  std::string ModeShown() const { return io.screen.Row(6).substr(24, 3); }

  RigctldServer server{ListenAddress{}};
  bool started_ = false;
};

TEST_F(RigctldServerTest, GetsAreAnsweredFromTheProgramWithoutTouchingTheLine) {
  RunTo(2.0);
  ASSERT_TRUE(server.Listening());
  EXPECT_EQ(io.listen_host, "127.0.0.1");
  EXPECT_EQ(io.listen_port, 4532);
  const std::size_t line_before = io.serial_written.size();
  const int c = Client(3.0, "f\nm\nv\ns\nt\n\\get_dcd\n\\get_powerstat\n\\chk_vfo\n");
  RunTo(4.0);
  EXPECT_EQ(Sent(c), "145010000\nWFM\n150000\nVFOA\n0\nVFOA\n0\n0\n1\n0\n");
  EXPECT_EQ(io.serial_written.size(), line_before);
}

TEST_F(RigctldServerTest, SquelchOpenReadsAsOne) {
  rx.signals.push_back({145.010, 10});
  RunTo(2.0);
  const int c = Client(3.0, "t\n\x8B\n+\\get_dcd\n");
  RunTo(4.0);
  EXPECT_EQ(Sent(c), "1\n1\nget_dcd:\nDCD: 1\nRPRT 0\n");
}

TEST_F(RigctldServerTest, FrequencySetGoesThroughTheKeysOperationAndAnswersAfterTheReport) {
  RunTo(2.0);
  const std::size_t heard = rx.frames_heard.size();
  const int c = Client(3.0, "F 433925000\nf\n");
  RunTo(5.0);
  EXPECT_EQ(Sent(c), "RPRT 0\n433925000\n");
  EXPECT_EQ(rx.frequency_hz, 433925000u);
  EXPECT_EQ(FrequencyShown(), "0433.925000");
  // The frequency, then the read that brings the report back.
  ASSERT_GE(rx.frames_heard.size(), heard + 2);
  EXPECT_EQ(rx.frames_heard[heard], Body(0x00, {0x00, 0x50, 0x92, 0x33, 0x04}));
  EXPECT_EQ(rx.frames_heard[heard + 1], Body(0x03));
  // Identified a second later, as after a key.
  RunTo(6.5);
  EXPECT_EQ(io.screen.Row(14).substr(8, 22), "Unidentified frequency");
}

TEST_F(RigctldServerTest, ModeSetShowsTheModeAndAnswersOnceTheReceiverReportsIt) {
  RunTo(2.0);
  const std::size_t heard = rx.frames_heard.size();
  const int c = Client(3.0, "M AM 0\nm\n");
  RunTo(5.0);
  EXPECT_EQ(Sent(c), "RPRT 0\nAM\n6000\n");
  EXPECT_EQ(rx.mode, 0x02);
  EXPECT_EQ(ModeShown(), "AM ");
  ASSERT_GE(rx.frames_heard.size(), heard + 2);
  EXPECT_EQ(rx.frames_heard[heard], Body(0x01, {0x02}));
  EXPECT_EQ(rx.frames_heard[heard + 1], Body(0x04));
}

// In every state of the desk a get is answered at once; a set is carried
// out where keys are taken (after ending a seek, as a key would), and
// refused at once where the user is being asked something.
struct StateCase {
  const char* state;
  std::vector<std::string> keys;
  const char* frequency;  // what the get answers; null: whatever the seek has reached
  const char* set_answer;
  bool tuned;  // the set reached the receiver
};

class DeskStateTest : public RigctldServerTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(DeskStateTest, GetIsAnsweredAndSetTakenOrRefused) {
  const StateCase& c = GetParam();
  io.command_seconds = 5.0;  // the editor stays open that long
  double at = 2.0;
  for (const std::string& k : c.keys) io.KeyAt(at += 0.1, k);
  const int client = Client(3.0, "f\nF 146000000\n");
  RunTo(3.5);
  const std::string sent = Sent(client);
  const std::size_t end = sent.find('\n');
  ASSERT_NE(end, std::string::npos) << sent;
  const std::string got = sent.substr(0, end);
  if (c.frequency) {
    EXPECT_EQ(got, c.frequency);
  } else {
    EXPECT_TRUE(got.size() == 9 && got.find_first_not_of("0123456789") == std::string::npos) << got;
  }
  EXPECT_EQ(sent.substr(end + 1), c.set_answer);
  EXPECT_EQ(rx.frequency_hz == 146000000u, c.tuned);
}

INSTANTIATE_TEST_SUITE_P(
    States, DeskStateTest,
    ::testing::Values(StateCase{"main loop", {}, "145010000", "RPRT 0\n", true},
                      StateCase{"seek", {"]"}, nullptr, "RPRT 0\n", true},
                      StateCase{"scan screen", {"S"}, "144000000", "RPRT 0\n", true},
                      StateCase{"running scan", {"S", " "}, nullptr, "RPRT 0\n", true},
                      StateCase{
                          "frequency being typed", {"F", "1"}, "145010000", "RPRT -9\n", false},
                      StateCase{"configuration screen", {"P"}, "145010000", "RPRT -9\n", false},
                      StateCase{"editor", {"E"}, "145010000", "RPRT -9\n", false}),
    [](const ::testing::TestParamInfo<StateCase>& param) {
      std::string name = param.param.state;
      for (char& ch : name) {
        if (ch == ' ') ch = '_';
      }
      return name;
    });

TEST_F(RigctldServerTest, SilentReceiverGivesTimeOut) {
  RunTo(2.0);
  rx.faults.no_answers = true;
  const int c = Client(3.0, "F 146000000\nM AM 0\nf\n");
  RunTo(8.0);
  // Echoes came back, reports did not: the frequency stays as it was.
  EXPECT_EQ(Sent(c), "RPRT -5\nRPRT -5\n145010000\n");
}

// A line that echoes every byte and refuses every command, as a receiver
// refuses what it cannot do.
class RefusingLine : public SerialPeer {
 public:
  void Receive(std::string_view bytes, double now) override {
    for (char b : bytes) {
      out_ += b;
      frame_ += b;
      if (b != '\xFD') continue;
      if (frame_.size() > 3 && frame_[2] == '\x08') out_ += "\xFE\xFE\xE0\x08\xFA\xFD";
      frame_.clear();
    }
    due_ = now;
  }
  std::string Transmit(double now) override {
    if (now < due_) return {};
    return std::exchange(out_, {});
  }
  double NextDue() const override { return out_.empty() ? Platform::kNoDeadline : due_; }

 private:
  std::string out_, frame_;
  double due_ = 0;
};

TEST_F(RigctldServerTest, RefusalByTheReceiverGivesRejected) {
  RunTo(2.0);
  RefusingLine refusing;
  io.peer = &refusing;
  const int c = Client(3.0, "F 146000000\nM USB 0\n");
  RunTo(8.0);
  EXPECT_EQ(Sent(c), "RPRT -9\nRPRT -9\n");
}

TEST_F(RigctldServerTest, BadArgumentsAreRefusedWithNothingSent) {
  RunTo(2.0);
  const std::size_t line_before = io.serial_written.size();
  const int c = Client(3.0,
                       "F 24999999\nF 2000000000\nF abc\nF\nF -145000000\nF VFOB 145000000\n"
                       "M FOO 0\nM AM x\nM\nV VFOB\nxyz\n\\nonsense\n");
  RunTo(4.0);
  EXPECT_EQ(Sent(c),
            "RPRT -1\nRPRT -1\nRPRT -1\nRPRT -1\nRPRT -1\nRPRT -1\n"
            "RPRT -1\nRPRT -1\nRPRT -1\nRPRT -1\nRPRT -11\nRPRT -11\nRPRT -11\n");
  EXPECT_EQ(io.serial_written.size(), line_before);
}

TEST_F(RigctldServerTest, AClientGoneWhileItsSetWaitsLeavesNothingBehind) {
  RunTo(2.0);
  // An Up key whose exchange takes the receiver a while: the set arrives
  // meanwhile, its client goes before the key's operation is over.
  rx.faults.answer_delay = 0.5;
  io.KeyAt(3.0, kUp);
  const int c = Client(3.1, "F 146000000\n");
  io.network.ClientCloses(c, 3.2);
  const int other = Client(3.3, "f\n");
  RunTo(8.0);
  EXPECT_EQ(rx.frequency_hz, 145011000u);
  EXPECT_TRUE(Sent(c).empty());
  for (const std::string& frame : rx.frames_heard) {
    EXPECT_NE(frame, Body(0x00, {0x00, 0x00, 0x00, 0x46, 0x01}));
  }
  EXPECT_FALSE(Sent(other).empty());
}

TEST_F(RigctldServerTest, SetsRunInTheOrderTheyCameAndEachClientIsAnsweredInOrder) {
  RunTo(2.0);
  const int a = Client(3.0, "F 146000000\nf\n");
  const int b = Client(3.0005, "F 147000000\nf\n");
  RunTo(5.0);
  EXPECT_EQ(Sent(a), "RPRT 0\n146000000\n");
  EXPECT_EQ(Sent(b), "RPRT 0\n147000000\n");
  EXPECT_EQ(rx.frequency_hz, 147000000u);
}

TEST_F(RigctldServerTest, SeveralCommandsInOnePacketAndOneCommandInPieces) {
  RunTo(2.0);
  const int c = io.network.Connect(3.0);
  io.network.ClientSends(c, "fmv\r\n+f +v\n\\get_", 3.1);
  io.network.ClientSends(c, "freq", 3.2);
  io.network.ClientSends(c, "\r", 3.3);
  io.network.ClientSends(c, "\n", 3.4);
  RunTo(4.0);
  EXPECT_EQ(Sent(c),
            "145010000\nWFM\n150000\nVFOA\n"
            "get_freq:\nFrequency: 145010000\nRPRT 0\n"
            "get_vfo:\nVFO: VFOA\nRPRT 0\n"
            "145010000\n");
}

TEST_F(RigctldServerTest, QuitAnswersAndCloses) {
  RunTo(2.0);
  const int c = Client(3.0, "q\nf\n");
  RunTo(4.0);
  EXPECT_EQ(Sent(c), "RPRT 0\n");
  EXPECT_TRUE(io.network.ClosedByProgram(c));
}

TEST_F(RigctldServerTest, OverlongLineClosesThatClientOnly) {
  RunTo(2.0);
  const int flood = Client(3.0, std::string(kLongestCommandLine + 1, 'f'));
  const int other = Client(3.1, "f\n");
  RunTo(4.0);
  EXPECT_TRUE(io.network.ClosedByProgram(flood));
  EXPECT_TRUE(Sent(flood).empty());
  EXPECT_EQ(Sent(other), "145010000\n");
}

TEST_F(RigctldServerTest, ClientThatDoesNotReadIsClosedAndTheKeysGoOn) {
  RunTo(2.0);
  const int c = io.network.Connect(3.0);
  io.network.StopsReading(c);
  // Many gets whose answers pile up unread.
  std::string lines;
  for (int i = 0; i < 2000; ++i) lines += "f\n";
  for (int i = 0; i < 20; ++i) io.network.ClientSends(c, lines, 3.1 + i * 0.01);
  io.KeyAt(3.5, kUp);
  RunTo(5.0);
  EXPECT_TRUE(io.network.ClosedByProgram(c));
  EXPECT_LE(Sent(c).size(), StreamServer::kMostHeldOutput + 16);
  EXPECT_EQ(FrequencyShown(), "0145.011000");
}

TEST_F(RigctldServerTest, PortThatCannotBeBoundIsToldOnRow17AndTheDeskCarriesOn) {
  io.listen_failure = "127.0.0.1:4532: Address already in use";
  io.KeyAt(3.0, kUp);
  RunTo(5.0);
  EXPECT_FALSE(server.Listening());
  EXPECT_NE(
      io.screen.Row(17).find("rigctld server not started: 127.0.0.1:4532: Address already in use"),
      std::string::npos);
  EXPECT_EQ(FrequencyShown(), "0145.011000");
}

}  // namespace
}  // namespace rcv::test
