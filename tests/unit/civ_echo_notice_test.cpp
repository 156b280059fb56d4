// A line that gives no echo back: after more than one repeat of the frame,
// row 17 says so, and the notice goes when the echo returns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/program_state.h"
#include "link/civ_exchange.h"
#include "link/serial_port.h"
#include "virtual_platform.h"

namespace rcv {
namespace {

// Echoes what is written from `echo_from` on, and notes what row 17 showed
// at each write.
class WatchedLine : public SerialPeer {
 public:
  explicit WatchedLine(VirtualPlatform& io) : io_(io) {}

  double echo_from = 0;
  std::vector<std::string> row17_at_writes;

  void Receive(std::string_view bytes, double now) override {
    row17_at_writes.push_back(io_.screen.Row(17));
    if (now >= echo_from) {
      pending_ += bytes;
      due_ = now + 0.05;
    }
  }
  std::string Transmit(double now) override {
    if (now < due_) return {};
    std::string out;
    out.swap(pending_);
    return out;
  }
  double NextDue() const override { return pending_.empty() ? Platform::kNoDeadline : due_; }

 private:
  VirtualPlatform& io_;
  std::string pending_;
  double due_ = 0;
};

class EchoNoticeTest : public ::testing::Test {
 protected:
  EchoNoticeTest() : line(io), s(io) {
    io.peer = &line;
    io.OpenSerial(2, 9600);
    s.PortOpen = true;
    InstallReceivePath(s);
    s.ComPort = "2";
    s.BaudRate = "9600";
    io.stop_time = 60;
  }

  VirtualPlatform io;
  WatchedLine line;
  ProgramState s;
};

TEST_F(EchoNoticeTest, ShownAfterTheSecondRepeatAndGoneWithTheEcho) {
  line.echo_from = 6.0;  // writes at 0, 1.5, 3, 4.5 go unanswered
  io.MoveCursor(6, 9);
  SendCommand(s, 0x03, "");
  ASSERT_EQ(line.row17_at_writes.size(), 5u);
  const std::string blank(80, ' ');
  EXPECT_EQ(line.row17_at_writes[0], blank);
  EXPECT_EQ(line.row17_at_writes[1], blank);  // one repeat: nothing yet
  const std::string& notice = line.row17_at_writes[2];
  EXPECT_NE(notice.find("COM2 at 9600 baud: no echo comes back"), std::string::npos) << notice;
  EXPECT_NE(notice.find("Ctrl-C leaves"), std::string::npos) << notice;
  EXPECT_EQ(notice[0], ' ');  // inside the frame's columns
  EXPECT_EQ(line.row17_at_writes[4], notice);
  // The echo came: the row is blank again, the cursor where it was.
  EXPECT_EQ(io.screen.Row(17), blank);
  EXPECT_EQ(io.CursorRow(), 6);
  EXPECT_EQ(io.CursorColumn(), 9);
}

TEST_F(EchoNoticeTest, OneRepeatLeavesTheRowAlone) {
  io.MoveCursor(17, 2);
  io.Write("a question");
  line.echo_from = 1.0;  // only the first write goes unanswered
  SendCommand(s, 0x03, "");
  EXPECT_EQ(line.row17_at_writes.size(), 2u);
  EXPECT_EQ(io.screen.Row(17).substr(1, 10), "a question");
}

}  // namespace
}  // namespace rcv
