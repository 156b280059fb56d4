// Taking turns on the paced CI-V line: no frame is written while the
// receiver is sending, so tuning steps follow one another at the speed of
// the wire, with a receiver that acknowledges frequency and mode frames and
// with one that does not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bytes.h"
#include "desk_fixture.h"
#include "link/civ_exchange.h"
#include "radio/tuning.h"

namespace rcv::test {
namespace {

// The receiver simulator, with the time of every write the program makes.
class TimedPeer : public SimPeer {
 public:
  using SimPeer::SimPeer;
  void Receive(std::string_view bytes, double now) override {
    writes.push_back({now, std::string(bytes)});
    SimPeer::Receive(bytes, now);
  }
  struct Write {
    double at;
    std::string bytes;
  };
  std::vector<Write> writes;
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

// The first step meets the acknowledgement nobody expected: the frame that
// collided with it is repeated, and from then on every frame waits its turn.
TEST_F(LineTurnTest, AcknowledgementIsLearntFromTheOneCollisionItCauses) {
  Pace(9600);
  rx.ack_transceive = true;
  const std::vector<double> took = StepUp(5);
  EXPECT_GT(took[0], 1.5);  // the 03 written again after its echo time-out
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
// written again after its echo time-out and then goes through.
TEST_F(LineTurnTest, CollisionWithADialReportIsRepairedByTheRepeat) {
  Pace(9600);
  io.now = 1.0;
  rx.TurnDial(146520000, 1.0 + 0.5 * bt);  // starts half a byte after the frame
  FreqRead(s);
  EXPECT_GT(rx.collisions, 0);
  ASSERT_EQ(timed.writes.size(), 2u);
  EXPECT_NEAR(timed.writes[1].at - timed.writes[0].at, 1.5, 1e-9);
  EXPECT_EQ(s.Frequency, "0146.520000");  // from the answer to the repeat
}

}  // namespace
}  // namespace rcv::test
