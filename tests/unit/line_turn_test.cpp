// Taking turns on the paced CI-V line: no frame is written while the
// receiver is sending, so tuning steps follow one another at the speed of
// the wire, with a receiver that acknowledges frequency and mode frames and
// with one that does not.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bytes.h"
#include "desk_fixture.h"
#include "link/civ_exchange.h"
#include "radio/tuning.h"

namespace rcv::test {
namespace {

// The receiver simulator, with the time of every write the program makes;
// `on_write` sees each write before the receiver does.
class TimedPeer : public SimPeer {
 public:
  using SimPeer::SimPeer;
  void Receive(std::string_view bytes, double now) override {
    if (on_write) on_write(std::string(bytes), now);
    writes.push_back({now, std::string(bytes)});
    SimPeer::Receive(bytes, now);
  }
  struct Write {
    double at;
    std::string bytes;
  };
  std::vector<Write> writes;
  std::function<void(const std::string&, double)> on_write;
};

class LineTurnTest : public ConnectedDeskTest {
 protected:
  LineTurnTest() : timed(rx) { timed.Attach(io); }

  void Pace(long baud) {
    s.BaudRate = std::to_string(baud);
    rx.baud = static_cast<double>(baud);
    bt = 10.0 / static_cast<double>(baud);
  }

  // Runs `steps` Up steps and returns the virtual time each one took.
  std::vector<double> StepUp(int steps) {
    std::vector<double> took;
    for (int i = 0; i < steps; ++i) {
      const double start = io.now;
      FreqUp(s);
      took.push_back(io.now - start);
    }
    return took;
  }

  int FramesWritten(int command) const {
    int n = 0;
    for (const auto& w : timed.writes) n += w.bytes.size() > 4 && w.bytes[4] == command;
    return n;
  }

  TimedPeer timed;
  double bt = 0;
};

struct WireCase {
  const char* name;
  long baud;
  bool ack_transceive;
  int bytes_per_step;  // 00 frame, its FB when given, 03 frame, report
};

void PrintTo(const WireCase& c, std::ostream* os) { *os << c.name; }

class WireSpeedTest : public LineTurnTest, public ::testing::WithParamInterface<WireCase> {};

// Each step takes exactly the time its bytes take on the line: nothing
// collides and nothing waits longer than the receiver sends.
TEST_P(WireSpeedTest, StepsFollowEachOtherAtTheSpeedOfTheWire) {
  const WireCase& c = GetParam();
  Pace(c.baud);
  rx.ack_transceive = c.ack_transceive;
  s.ReceiverAnswersTransceive = c.ack_transceive;  // as learnt on an earlier step
  const std::vector<double> took = StepUp(20);
  for (double t : took) EXPECT_NEAR(t, c.bytes_per_step * bt, 1e-9);
  EXPECT_EQ(rx.collisions, 0);
  EXPECT_EQ(FramesWritten(0x00), 20);
  EXPECT_EQ(FramesWritten(0x03), 20);
  EXPECT_EQ(rx.frequency_hz, 145030000u);
  EXPECT_EQ(s.Frequency, "0145.030000");
}

INSTANTIATE_TEST_SUITE_P(Lines, WireSpeedTest,
                         ::testing::Values(WireCase{"Plain1200", 1200, false, 28},
                                           WireCase{"Plain9600", 9600, false, 28},
                                           WireCase{"Acknowledging1200", 1200, true, 34},
                                           WireCase{"Acknowledging9600", 9600, true, 34}),
                         [](const auto& p) { return std::string(p.param.name); });

// The first step meets the acknowledgement nobody expected: the 03 written
// right behind the 00's echo collides with it byte for byte and goes again
// once the line has been quiet; from then on every frame waits its turn.
TEST_F(LineTurnTest, AcknowledgementIsLearntFromTheOneCollisionItCauses) {
  Pace(9600);
  rx.ack_transceive = true;
  const std::vector<double> took = StepUp(5);
  // 00, the 03 garbled with the FB, the quiet, the 03 again and the report.
  EXPECT_NEAR(took[0], (11 + 6 + 3 + 6 + 11) * bt + 0.005, 1e-9);
  EXPECT_GT(rx.collisions, 0);
  EXPECT_TRUE(s.ReceiverAnswersTransceive);
  const int collided = rx.collisions;
  for (std::size_t i = 1; i < took.size(); ++i) EXPECT_NEAR(took[i], 34 * bt, 1e-9) << i;
  EXPECT_EQ(rx.collisions, collided);
  EXPECT_EQ(FramesWritten(0x03), 6);
  EXPECT_EQ(s.Frequency, "0145.015000");
}

// A receiver that no longer acknowledges costs one answer time-out, once.
TEST_F(LineTurnTest, AcknowledgementThatStopsCostsOneAnswerTimeOut) {
  Pace(1200);
  s.ReceiverAnswersTransceive = true;
  const std::vector<double> took = StepUp(3);
  EXPECT_NEAR(took[0], 1.0 + 28 * bt, 1e-9);
  EXPECT_FALSE(s.ReceiverAnswersTransceive);
  EXPECT_NEAR(took[1], 28 * bt, 1e-9);
  EXPECT_NEAR(took[2], 28 * bt, 1e-9);
  EXPECT_EQ(rx.collisions, 0);
}

// A frame is not started while a report of the receiver is coming in; it
// goes out right behind it.
TEST_F(LineTurnTest, FrameWaitsForAReportThatIsArriving) {
  Pace(1200);
  rx.TurnDial(146520000, 0.0);  // 11 bytes, the last due at 11 byte times
  io.now = 3.5 * bt;            // three of them are in
  FreqRead(s);
  ASSERT_EQ(timed.writes.size(), 1u);
  EXPECT_NEAR(timed.writes[0].at, 11 * bt, 1e-9);
  EXPECT_EQ(rx.collisions, 0);
  EXPECT_EQ(s.Frequency, "0146.520000");
}

// Bytes that stop before their frame ends hold a frame back only until the
// line has been quiet for three byte times and a little more.
TEST_F(LineTurnTest, BrokenOffFrameHoldsTheLineOnlyBriefly) {
  Pace(1200);
  rx.InjectBytes(Bytes({0xFE, 0xFE, 0xE0}), 0.0);
  io.now = 3 * bt;
  FreqRead(s);
  ASSERT_EQ(timed.writes.size(), 1u);
  EXPECT_NEAR(timed.writes[0].at, 3 * bt + 3 * bt + 0.005, 1e-9);
  EXPECT_EQ(s.Frequency, "0145.010000");
}

// A report that meets a frame on the line garbles both; the frame is
// written again once the line has been quiet for three byte times and 5 ms
// after the report's last byte, and then goes through.
TEST_F(LineTurnTest, CollisionWithADialReportIsRepairedByTheRepeat) {
  Pace(9600);
  io.now = 1.0;
  rx.TurnDial(146520000, 1.0 + 0.5 * bt);  // starts half a byte after the frame
  FreqRead(s);
  EXPECT_GT(rx.collisions, 0);
  ASSERT_EQ(timed.writes.size(), 2u);
  // The 6 bytes of the frame garbled with the report's first 6, its last 5
  // clean: the line is quiet from 11.5 byte times on.
  EXPECT_NEAR(timed.writes[1].at - timed.writes[0].at, 11.5 * bt + 3 * bt + 0.005, 1e-9);
  ASSERT_EQ(rx.idle_after_collision.size(), 1u);
  EXPECT_NEAR(rx.idle_after_collision[0], 3 * bt + 0.005, 1e-9);
  EXPECT_EQ(s.Frequency, "0146.520000");  // from the answer to the repeat
}

// A line that garbles every frame (a dial turned on and on, a faulty
// interface) gets three quick repeats of a frame, then one every 1.5 s.
TEST_F(LineTurnTest, DialReportsOverEveryFrameFallBackToTheSlowPace) {
  Pace(9600);
  io.now = 1.0;
  // A report starting half a byte after each of the frame's first four
  // writes, as though the set answered every one with its dial.
  timed.on_write = [&](const std::string&, double now) {
    if (timed.writes.size() < 4) rx.TurnDial(146520000, now + 0.5 * bt);
  };
  FreqRead(s);
  ASSERT_EQ(timed.writes.size(), 5u);
  for (int i = 1; i < 4; ++i) {
    EXPECT_NEAR(timed.writes[i].at - timed.writes[i - 1].at, 14.5 * bt + 0.005, 1e-9) << i;
  }
  EXPECT_NEAR(timed.writes[4].at - timed.writes[3].at, 1.5, 1e-9);
  EXPECT_EQ(s.Frequency, "0146.520000");
  // What the line lost to each collision: the quiet time three times, then
  // the rest of the echo time-out.
  const double quiet = 3 * bt + 0.005;
  const std::vector<double> idle = {quiet, quiet, quiet, 1.5 - 11.5 * bt};
  ASSERT_EQ(rx.idle_after_collision.size(), idle.size());
  for (std::size_t i = 0; i < idle.size(); ++i) {
    EXPECT_NEAR(rx.idle_after_collision[i], idle[i], 1e-9) << i;
  }
}

// A dial report that meets the read right after a step costs the repeat,
// and teaches nothing: the plain set is not taken for one that
// acknowledges, so the next steps do not wait for an acknowledgement.
TEST_F(LineTurnTest, DialReportOverTheReadAfterAStepTeachesNothing) {
  Pace(9600);
  bool dialled = false;
  timed.on_write = [&](const std::string& bytes, double now) {
    if (dialled || bytes.size() < 5 || bytes[4] != 0x03) return;
    dialled = true;
    rx.TurnDial(146520000, now + 0.5 * bt);
  };
  const std::vector<double> took = StepUp(3);
  EXPECT_GT(rx.collisions, 0);
  EXPECT_FALSE(s.ReceiverAnswersTransceive);
  // 00, the read garbled with the report until its end, the quiet, the
  // read again and its answer.
  EXPECT_NEAR(took[0], (11 + 11.5 + 3 + 6 + 11) * bt + 0.005, 1e-9);
  EXPECT_NEAR(took[1], 28 * bt, 1e-9);
  EXPECT_NEAR(took[2], 28 * bt, 1e-9);
  EXPECT_EQ(s.Frequency, "0146.522000");
}

}  // namespace
}  // namespace rcv::test
