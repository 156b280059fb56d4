// Journeys on a line paced like a real one (9600 baud), where a frame
// written while the receiver is still sending collides with it: the frames
// the simulator hears show whether the program keeps its turn.  And what a
// frequency report costs on the terminal.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "journey_fixture.h"

namespace e2e {
namespace {

// Tuned to 145.010 MHz, stepping 5 kHz, talking at `baud_rate`.
std::string Settings(std::string_view baud_rate) {
  return "1\r\n" + std::string(baud_rate) +
         "\r\n1\r\nRCVDESK.DB\r\nEDLIN\r\n0145.010000\r\n0148.000000\r\n0144.000000\r\n"
         "0005.0\r\n01\r\n\r\n 1 \r\n";
}

constexpr char kTuneTo145100[] = "rx FE FE 08 E0 00 00 00 10 45 01 FD";
constexpr char kTuneTo145101[] = "rx FE FE 08 E0 00 00 10 10 45 01 FD";

// The frames the simulator heard (its "rx" lines), in order.
std::vector<std::string> FramesHeard(const std::string& log) {
  std::vector<std::string> frames;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    const std::size_t at = line.find(" rx ");
    if (at != std::string::npos) frames.push_back(line.substr(at + 1));
  }
  return frames;
}

// Frames written again right after themselves: each is a frame whose echo
// was lost, most likely in a collision.
int Repeats(const std::vector<std::string>& frames) {
  int repeats = 0;
  for (std::size_t i = 1; i < frames.size(); ++i) repeats += frames[i] == frames[i - 1];
  return repeats;
}

struct LineCase {
  const char* name;
  std::vector<std::string> receiver_options;
  // The plain set never sends while the program may: nothing repeats. The
  // acknowledging one collides once before the program knows it answers
  // 00; allow one more for a machine so busy that the acknowledgement is
  // read after the next frame has gone out.
  int repeats_allowed;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class PacedLine : public JourneyFixture, public ::testing::WithParamInterface<LineCase> {};

TEST_P(PacedLine, SeekAt9600TakesTurnsWithTheReceiver) {
  const LineCase& c = GetParam();
  desk.WriteFile("RCVDESK.CFG", Settings("9600"));
  std::vector<std::string> options = {"--baud", "9600", "--signal", "145.1:12"};
  options.insert(options.end(), c.receiver_options.begin(), c.receiver_options.end());
  ASSERT_NO_FATAL_FAILURE(SitDown(options));
  ASSERT_TRUE(desk.WaitForValue(kFrequencySpot, "0145.010000"));

  const std::size_t mark = desk.ReceiverLog().size();
  desk.Type("]");
  ASSERT_TRUE(desk.WaitForReceiver(kTuneTo145101, mark));
  const std::size_t above = desk.ReceiverLog().find(kTuneTo145101, mark);
  ASSERT_TRUE(desk.WaitForReceiver(kTuneTo145100, above));
  ASSERT_TRUE(desk.WaitForValue(kFrequencySpot, "0145.100000"));
  EXPECT_TRUE(desk.WaitForValue(kSquelchSpot, " Open "));
  EXPECT_TRUE(WaitForReceiverAt("145.100000"));

  const std::vector<std::string> frames = FramesHeard(desk.ReceiverLog());
  EXPECT_LE(Repeats(frames), c.repeats_allowed) << desk.ReceiverLog();
  EXPECT_GT(frames.size(), 40u);  // 17 steps up, the centring, each 00 and 03
  ASSERT_NO_FATAL_FAILURE(LeaveWithEsc());
}

INSTANTIATE_TEST_SUITE_P(Receivers, PacedLine,
                         ::testing::Values(LineCase{"Plain", {}, 0},
                                           LineCase{"Acknowledging", {"--ack-transceive"}, 2}),
                         [](const auto& p) { return std::string(p.param.name); });

// What the terminal is sent, cut into cursor movements and printed text.
struct Output {
  int moves = 0;
  int other_controls = 0;
  std::string text;
  bool ends_with_text = false;
};

Output Cut(std::string_view bytes) {
  Output out;
  for (std::size_t i = 0; i < bytes.size();) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == 0x1B && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7E)) ++end;
      const char last = end < bytes.size() ? bytes[end] : '\0';
      (std::string_view("HfABCDGdEF").find(last) != std::string_view::npos ? out.moves
                                                                           : out.other_controls)++;
      out.ends_with_text = false;
      i = end + 1;
    } else if (c == 0x1B) {
      ++out.other_controls;
      out.ends_with_text = false;
      i += 2;
    } else if (c == '\b' || c == '\r' || c == '\n') {
      ++out.moves;
      out.ends_with_text = false;
      ++i;
    } else if (c < 0x20) {
      ++out.other_controls;
      ++i;
    } else {
      out.text += bytes[i];
      out.ends_with_text = true;
      ++i;
    }
  }
  return out;
}

class TerminalOutput : public JourneyFixture {};

// 145.010 to 145.015 MHz changes one cell: the terminal gets that cell and
// one movement to it, and the hidden cursor is not moved anywhere after.
TEST_F(TerminalOutput, FrequencyReportWritesOnlyTheChangedCell) {
  desk.WriteFile("RCVDESK.CFG", Settings("9600"));
  ASSERT_NO_FATAL_FAILURE(SitDown({"--baud", "9600"}));
  ASSERT_TRUE(desk.WaitForValue(kFrequencySpot, "0145.010000"));
  ASSERT_TRUE(desk.WaitForScreen(
      [](const VtScreen& s) { return s.Cells(14, 9, 66).starts_with("Unidentified frequency"); },
      "the frequency identified"));

  const std::size_t mark = desk.Transcript().size();
  desk.Press(Key::kUp);
  ASSERT_TRUE(desk.WaitForValue(kFrequencySpot, "0145.015000"));
  const Output out = Cut(std::string_view(desk.Transcript()).substr(mark));
  EXPECT_EQ(out.text, "5");
  EXPECT_EQ(out.moves, 1);
  EXPECT_EQ(out.other_controls, 0);
  EXPECT_TRUE(out.ends_with_text);
  EXPECT_FALSE(desk.Screen().CursorVisible());
  ASSERT_NO_FATAL_FAILURE(LeaveWithEsc());
}

}  // namespace
}  // namespace e2e
