// The receiver simulator as a CI-V bus: echo, answers, memory channels,
// faults, squelch cable, unsolicited reports and line pacing.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "receiver.h"
#include "sim_peer.h"
#include "virtual_platform.h"

namespace {

using r7000::Receiver;

std::string B(std::initializer_list<int> bytes) {
  std::string out;
  for (int b : bytes) out += static_cast<char>(b);
  return out;
}

// FE FE to from command data FD.
std::string Frame(int to, int from, std::string command_and_data) {
  return B({0xFE, 0xFE, to, from}) + command_and_data + B({0xFD});
}
std::string ToRx(std::string command_and_data) { return Frame(0x08, 0xE0, command_and_data); }
std::string FromRx(std::string command_and_data) { return Frame(0xE0, 0x08, command_and_data); }

const std::string kAccept = FromRx(B({0xFB}));
const std::string kRefuse = FromRx(B({0xFA}));

class SimTest : public ::testing::Test {
 protected:
  // Acknowledging 00 and 01 too, so that every command shows its answer;
  // the plain set's silence after them is tested on its own.
  SimTest() { rx.ack_transceive = true; }

  // Writes one frame at `at` and returns everything that comes back by then.
  std::string Exchange(const std::string& frame, double at = 0.0) {
    rx.Input(frame, at);
    return rx.Output(at);
  }
  // The answer behind the echo of `frame`.
  std::string Answer(const std::string& frame) {
    const std::string back = Exchange(frame);
    EXPECT_EQ(back.substr(0, frame.size()), frame) << "echo first";
    return back.substr(std::min(back.size(), frame.size()));
  }

  Receiver rx;
};

TEST_F(SimTest, EveryByteWrittenComesBackAtOnce) {
  const std::string bytes = B({0x00, 0x12, 0xFE, 0x7F});  // not a frame: echo only
  rx.Input(bytes, 3.0);
  EXPECT_EQ(rx.NextDue(), 3.0);
  EXPECT_EQ(rx.Output(2.9), "");
  EXPECT_EQ(rx.Output(3.0), bytes);
  EXPECT_EQ(rx.NextDue(), Receiver::kNever);
  EXPECT_TRUE(rx.frames_heard.empty());
}

// Each command with the receiver's state before and after it.
struct CommandCase {
  const char* name;
  std::string command;  // command byte and data
  std::string answer;   // command byte and data of the answer
  std::uint64_t hz_after;
  int mode_after;
  int filter_after;
};

class SimCommandTest : public SimTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(SimCommandTest, AnswersAndActs) {
  const CommandCase& c = GetParam();
  rx.frequency_hz = 145010000;
  rx.mode = 0x05;
  rx.filter = 0x02;
  EXPECT_EQ(Answer(ToRx(c.command)), FromRx(c.answer));
  EXPECT_EQ(rx.frequency_hz, c.hz_after);
  EXPECT_EQ(rx.mode, c.mode_after);
  EXPECT_EQ(rx.filter, c.filter_after);
  ASSERT_EQ(rx.frames_heard.size(), 1u);
  EXPECT_EQ(rx.frames_heard[0], B({0x08, 0xE0}) + c.command);
}

INSTANTIATE_TEST_SUITE_P(
    SimCommands, SimCommandTest,
    ::testing::Values(
        CommandCase{"ReadFrequency", B({0x03}), B({0x03, 0x00, 0x00, 0x01, 0x45, 0x01}), 145010000,
                    5, 2},
        CommandCase{"ReadMode", B({0x04}), B({0x04, 0x05, 0x02}), 145010000, 5, 2},
        CommandCase{"SetFrequency", B({0x00, 0x00, 0x00, 0x50, 0x45, 0x01}), B({0xFB}), 145500000,
                    5, 2},
        CommandCase{"SetFrequencyHamlib", B({0x05, 0x00, 0x50, 0x92, 0x33, 0x04}), B({0xFB}),
                    433925000, 5, 2},
        CommandCase{"SetFrequencyLowest", B({0x00, 0x00, 0x00, 0x00, 0x25, 0x00}), B({0xFB}),
                    25000000, 5, 2},
        CommandCase{"SetFrequencyThousandsSent", B({0x00, 0x99, 0x99, 0x99, 0x99, 0x19}), B({0xFB}),
                    1999999999, 5, 2},
        CommandCase{"SetFrequencyBelowRange", B({0x00, 0x99, 0x99, 0x99, 0x24, 0x00}), B({0xFA}),
                    145010000, 5, 2},
        CommandCase{"SetFrequencyBadBcd", B({0x00, 0x00, 0x1A, 0x01, 0x45, 0x01}), B({0xFA}),
                    145010000, 5, 2},
        CommandCase{"SetFrequencyShort", B({0x00, 0x00, 0x01, 0x45, 0x01}), B({0xFA}), 145010000, 5,
                    2},
        CommandCase{"SetModeAm", B({0x01, 0x02}), B({0xFB}), 145010000, 2, 1},
        CommandCase{"SetModeSsb", B({0x01, 0x05, 0x00}), B({0xFB}), 145010000, 5, 0},
        CommandCase{"SetModeHamlib", B({0x06, 0x05}), B({0xFB}), 145010000, 5, 1},
        CommandCase{"SetModeUnknown", B({0x01, 0x07}), B({0xFA}), 145010000, 5, 2},
        CommandCase{"SetModeNoData", B({0x01}), B({0xFA}), 145010000, 5, 2},
        CommandCase{"ReadFrequencyWithData", B({0x03, 0x00}), B({0xFA}), 145010000, 5, 2},
        CommandCase{"UnknownCommand", B({0x1A, 0x03}), B({0xFA}), 145010000, 5, 2}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// As on the IC-R7000, transceive data (00, 01) is acted on but never
// answered, accepted or not; 05 and 06 are.
TEST_F(SimTest, PlainSetTakesTransceiveDataWithoutAnAnswer) {
  rx.ack_transceive = false;
  struct Case {
    std::string command;
    std::string answer;  // of the set itself, empty for none
  };
  const Case cases[] = {
      {B({0x00, 0x00, 0x00, 0x50, 0x45, 0x01}), ""},
      {B({0x00, 0x99, 0x99, 0x99, 0x24, 0x00}), ""},  // refused, silently
      {B({0x01, 0x02}), ""},
      {B({0x05, 0x00, 0x50, 0x92, 0x33, 0x04}), kAccept},
      {B({0x06, 0x05}), kAccept},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Answer(ToRx(c.command)), c.answer) << testing::PrintToString(c.command);
    EXPECT_EQ(rx.NextDue(), Receiver::kNever);
  }
  EXPECT_EQ(rx.frequency_hz, 433925000u);
  EXPECT_EQ(rx.mode, 0x05);
  EXPECT_EQ(rx.frames_heard.size(), 5u);
}

TEST_F(SimTest, FrequencyDataCarriesTheThousandsDigit) {
  rx.frequency_hz = 1233925000;
  EXPECT_EQ(Answer(ToRx(B({0x03}))), FromRx(B({0x03, 0x00, 0x50, 0x92, 0x33, 0x12})));
}

// The controller sends 1296 MHz as 0296 MHz; the 1 GHz switch decides.
TEST_F(SimTest, ThousandsDigitZeroStaysInTheBandOfTheSwitch) {
  const std::string set_0296 = ToRx(B({0x00, 0x00, 0x00, 0x00, 0x96, 0x02}));
  EXPECT_EQ(Answer(set_0296), kAccept);
  EXPECT_EQ(rx.frequency_hz, 296000000u);
  rx.ghz_band = true;
  EXPECT_EQ(Answer(set_0296), kAccept);
  EXPECT_EQ(rx.frequency_hz, 1296000000u);
  EXPECT_EQ(Answer(ToRx(B({0x03}))), FromRx(B({0x03, 0x00, 0x00, 0x00, 0x96, 0x12})));
}

TEST_F(SimTest, AnswersGoBackToTheSender) {
  EXPECT_EQ(Answer(Frame(0x08, 0xE1, B({0x04}))), Frame(0xE1, 0x08, B({0x04, 0x05})));
}

// At another address it acts on frames to that address and answers and
// reports from it; frames to 08 are then another station's.
TEST_F(SimTest, AnswersAtItsOwnAddress) {
  rx.address = 0x34;
  EXPECT_EQ(Answer(Frame(0x34, 0xE0, B({0x04}))), Frame(0xE0, 0x34, B({0x04, 0x05})));
  const std::string to_08 = ToRx(B({0x00, 0x00, 0x00, 0x50, 0x45, 0x01}));
  EXPECT_EQ(Exchange(to_08), to_08);
  EXPECT_EQ(rx.frequency_hz, 145010000u);
  ASSERT_EQ(rx.frames_heard.size(), 1u);
  rx.TurnDial(146520000, 1.0);
  EXPECT_EQ(rx.Output(1.0), Frame(0x00, 0x34, B({0x00, 0x00, 0x00, 0x52, 0x46, 0x01})));
}

TEST_F(SimTest, FramesForOtherStationsAreOnlyEchoed) {
  const std::string frame = Frame(0x10, 0xE0, B({0x03}));
  EXPECT_EQ(Exchange(frame), frame);
  EXPECT_TRUE(rx.frames_heard.empty());
}

TEST_F(SimTest, FrameInPiecesAfterNoiseIsHeardWhenItEnds) {
  const std::string frame = B({0x00, 0x7F, 0xFE}) + ToRx(B({0x03}));
  std::string back;
  for (std::size_t i = 0; i < frame.size(); ++i) back += Exchange(frame.substr(i, 1), 0.1 * i);
  EXPECT_EQ(back, frame + FromRx(B({0x03, 0x00, 0x00, 0x01, 0x45, 0x01})));
  ASSERT_EQ(rx.frames_heard.size(), 1u);
  EXPECT_EQ(rx.frames_heard[0], B({0x08, 0xE0, 0x03}));
}

TEST_F(SimTest, TwoFramesInOneWriteAreEachEchoedThenAnswered) {
  const std::string first = ToRx(B({0x00, 0x00, 0x00, 0x50, 0x45, 0x01}));
  const std::string second = ToRx(B({0x03}));
  EXPECT_EQ(Exchange(first + second),
            first + kAccept + second + FromRx(B({0x03, 0x00, 0x00, 0x50, 0x45, 0x01})));
}

// --- Memory channels. ---

class SimMemoryTest : public SimTest {
 protected:
  std::string ReadFrequency() { return Answer(ToRx(B({0x03}))); }
  const std::string blank_report = FromRx(B({0x03, 0xFF}));
};

TEST_F(SimMemoryTest, BlankChannelReportsNoFrequencyUntilOneIsSet) {
  EXPECT_EQ(Answer(ToRx(B({0x08, 0x42}))), kAccept);
  EXPECT_EQ(rx.channel, 42);
  EXPECT_EQ(ReadFrequency(), blank_report);
  EXPECT_EQ(Answer(ToRx(B({0x09}))), kRefuse);  // nothing to store
  EXPECT_TRUE(rx.memory[42].blank);
  EXPECT_EQ(Answer(ToRx(B({0x00, 0x00, 0x00, 0x50, 0x45, 0x01}))), kAccept);
  EXPECT_EQ(ReadFrequency(), FromRx(B({0x03, 0x00, 0x00, 0x50, 0x45, 0x01})));
}

TEST_F(SimMemoryTest, StoredChannelIsRecalledWithItsMode) {
  EXPECT_EQ(Answer(ToRx(B({0x08, 0x07}))), kAccept);
  EXPECT_EQ(Answer(ToRx(B({0x00, 0x00, 0x00, 0x50, 0x45, 0x01}))), kAccept);
  EXPECT_EQ(Answer(ToRx(B({0x01, 0x05, 0x00}))), kAccept);
  EXPECT_EQ(Answer(ToRx(B({0x09}))), kAccept);
  EXPECT_EQ(Answer(ToRx(B({0x08, 0x08}))), kAccept);  // elsewhere, blank
  EXPECT_EQ(Answer(ToRx(B({0x00, 0x00, 0x00, 0x00, 0x30, 0x04}))), kAccept);
  EXPECT_EQ(Answer(ToRx(B({0x01, 0x02}))), kAccept);

  EXPECT_EQ(Answer(ToRx(B({0x08, 0x07}))), kAccept);
  EXPECT_EQ(ReadFrequency(), FromRx(B({0x03, 0x00, 0x00, 0x50, 0x45, 0x01})));
  EXPECT_EQ(Answer(ToRx(B({0x04}))), FromRx(B({0x04, 0x05, 0x00})));
}

TEST_F(SimMemoryTest, ClearLeavesTheReceiverOnTheBlankChannel) {
  rx.memory[12] = Receiver::Memory{false, 433920000, 0x02, 0x01};
  EXPECT_EQ(Answer(ToRx(B({0x08, 0x12}))), kAccept);
  EXPECT_EQ(rx.frequency_hz, 433920000u);
  EXPECT_EQ(Answer(ToRx(B({0x0B}))), kAccept);
  EXPECT_TRUE(rx.memory[12].blank);
  EXPECT_EQ(ReadFrequency(), blank_report);
}

TEST_F(SimMemoryTest, ChannelNumbers) {
  struct Case {
    std::string data;
    bool accepted;
    int channel;
  };
  const Case cases[] = {
      {B({0x00}), true, 0},
      {B({0x99}), true, 99},
      {B({0x00, 0x42}), true, 42},
      {B({0xA0}), false, -1},
      {B({0x1F}), false, -1},
      {B({0x01, 0x00}), false, -1},
      {B({0x00, 0x01, 0x02}), false, -1},
  };
  for (const Case& c : cases) {
    rx.channel = 5;
    EXPECT_EQ(Answer(ToRx(B({0x08}) + c.data)), c.accepted ? kAccept : kRefuse)
        << testing::PrintToString(c.data);
    EXPECT_EQ(rx.channel, c.accepted ? c.channel : 5);
  }
}

// --- Faults. ---

TEST_F(SimTest, NoEchoMeansNothingIsHeardEither) {
  rx.faults.no_echo = true;
  EXPECT_EQ(Exchange(ToRx(B({0x00, 0x00, 0x00, 0x50, 0x45, 0x01}))), "");
  EXPECT_EQ(rx.NextDue(), Receiver::kNever);
  EXPECT_EQ(rx.frequency_hz, 145010000u);
  EXPECT_TRUE(rx.frames_heard.empty());
}

TEST_F(SimTest, NoAnswersGivesTheEchoOnly) {
  rx.faults.no_answers = true;
  const std::string frame = ToRx(B({0x00, 0x00, 0x00, 0x50, 0x45, 0x01}));
  EXPECT_EQ(Exchange(frame), frame);
  EXPECT_EQ(rx.frequency_hz, 145010000u);
  EXPECT_EQ(rx.NextDue(), Receiver::kNever);
}

TEST_F(SimTest, CorruptEchoChangesOneByteButTheReceiverHeardRight) {
  rx.faults.corrupt_echo = true;
  const std::string frame = ToRx(B({0x00, 0x00, 0x00, 0x50, 0x45, 0x01}));
  const std::string back = Exchange(frame);
  ASSERT_EQ(back.size(), frame.size() + kAccept.size());
  std::string echo = back.substr(0, frame.size());
  int differing = 0;
  for (std::size_t i = 0; i < frame.size(); ++i) differing += echo[i] != frame[i];
  EXPECT_EQ(differing, 1);
  EXPECT_EQ(echo.front(), '\xFE');
  EXPECT_EQ(echo.back(), '\xFD');  // still a frame, just not the one sent
  EXPECT_EQ(back.substr(frame.size()), kAccept);
  EXPECT_EQ(rx.frequency_hz, 145500000u);
}

TEST_F(SimTest, NoiseComesBeforeEachAnswer) {
  rx.faults.noise = true;
  EXPECT_EQ(Answer(ToRx(B({0x04}))), std::string(Receiver::kNoise) + FromRx(B({0x04, 0x05})));
}

TEST_F(SimTest, AnswerDelayHoldsTheAnswerBack) {
  rx.faults.answer_delay = 0.5;
  const std::string frame = ToRx(B({0x03}));
  EXPECT_EQ(Exchange(frame, 1.0), frame);
  EXPECT_DOUBLE_EQ(rx.NextDue(), 1.5);
  EXPECT_EQ(rx.Output(1.49), "");
  EXPECT_EQ(rx.Output(1.5), FromRx(B({0x03, 0x00, 0x00, 0x01, 0x45, 0x01})));
}

TEST_F(SimTest, SplitFramesComeOneByteAtATime) {
  const std::string frame = ToRx(B({0x04}));
  const std::string whole = frame + FromRx(B({0x04, 0x05}));
  rx.faults.split_frames = true;
  rx.Input(frame, 0.0);
  std::string back;
  double last = -1.0;
  while (rx.NextDue() < Receiver::kNever) {
    const double t = rx.NextDue();
    EXPECT_GE(t - last, Receiver::kSplitGap - 1e-12);
    const std::string piece = rx.Output(t);
    EXPECT_EQ(piece.size(), 1u);
    back += piece;
    last = t;
  }
  EXPECT_EQ(back, whole);
}

// The line goes away: what was pending is lost, and so is the start of a
// frame that was still arriving.
TEST_F(SimTest, ClearOutputDropsWhatIsPending) {
  rx.faults.answer_delay = 1.0;
  rx.Input(ToRx(B({0x03})), 0.0);
  rx.Input(B({0xFE, 0xFE, 0x08}), 0.0);
  rx.ClearOutput();
  EXPECT_EQ(rx.NextDue(), Receiver::kNever);
  EXPECT_EQ(Exchange(B({0xE0, 0x04, 0xFD}), 2.0), B({0xE0, 0x04, 0xFD}));
  EXPECT_EQ(rx.frames_heard.size(), 1u);  // the 03 only
}

// --- Unsolicited reports and noise from the set. ---

TEST_F(SimTest, DialAndModeSwitchAreReportedToAll) {
  rx.on_blank_channel = true;
  rx.TurnDial(1296012500, 2.0);
  EXPECT_EQ(rx.frequency_hz, 1296012500u);
  EXPECT_FALSE(rx.on_blank_channel);
  EXPECT_EQ(rx.Output(2.0), Frame(0x00, 0x08, B({0x00, 0x00, 0x25, 0x01, 0x96, 0x12})));
  rx.report_to = 0xE0;
  rx.SwitchMode(0x05, 0x02, 3.0);
  EXPECT_EQ(rx.Output(3.0), Frame(0xE0, 0x08, B({0x01, 0x05, 0x02})));
  rx.SwitchMode(0x02, 0x01, 3.0);  // no second byte
  EXPECT_EQ(rx.Output(3.0), Frame(0xE0, 0x08, B({0x01, 0x02})));
}

TEST_F(SimTest, ReportsStayOffADeadLine) {
  for (bool unplugged : {true, false}) {
    Receiver r;
    r.faults.no_echo = unplugged;
    r.faults.no_answers = !unplugged;
    r.TurnDial(433920000, 0.0);
    r.SwitchMode(0x02, 0x01, 0.0);
    EXPECT_EQ(r.NextDue(), Receiver::kNever);
    EXPECT_EQ(r.frequency_hz, 433920000u);
    EXPECT_EQ(r.mode, 0x02);
  }
}

TEST_F(SimTest, InjectedBytesArriveAsGiven) {
  rx.InjectBytes(B({0x00, 0xFE, 0x7F}), 1.0);
  EXPECT_EQ(rx.Output(1.0), B({0x00, 0xFE, 0x7F}));
  EXPECT_TRUE(rx.frames_heard.empty());
}

// --- Squelch cable. ---

TEST_F(SimTest, SquelchOpensWithinASignalEdgesIncluded) {
  rx.signals = {{145.100, 12.0}, {433.920, 25.0}};
  struct Case {
    std::uint64_t hz;
    bool open;
  };
  const Case cases[] = {{145100000, true},  {145094000, true},  {145106000, true},
                        {145093999, false}, {145106001, false}, {433932500, true},
                        {433932600, false}, {145010000, false}};
  for (const Case& c : cases) {
    rx.frequency_hz = c.hz;
    EXPECT_EQ(rx.SquelchOpen(), c.open) << c.hz;
    // The cable: some status bit follows data line 0 exactly while open.
    EXPECT_EQ(rx.PrinterStatus(0x00) != rx.PrinterStatus(0x01), c.open) << c.hz;
    EXPECT_EQ(rx.PrinterStatus(0x01), 0x7F);
  }
  rx.frequency_hz = 145100000;
  EXPECT_EQ(rx.PrinterStatus(0x00), 0x3F);
  EXPECT_EQ(rx.PrinterStatus(0xFE), 0x3F);  // only data line 0 counts
}

TEST_F(SimTest, SerialSquelchCableSwitchesDtrOntoCts) {
  rx.signals = {{145.100, 8.0}};
  const struct {
    std::uint64_t hz;
    std::uint8_t outputs;  // bit 0 DTR, bit 1 RTS
    std::uint8_t inputs;   // bit 0 CTS, bit 1 DSR
  } cases[] = {
      {145100000, 0x00, 0x02}, {145100000, 0x01, 0x03}, {145100000, 0x02, 0x02},
      {145100000, 0x03, 0x03}, {145200000, 0x00, 0x02}, {145200000, 0x03, 0x02},
  };
  for (const auto& c : cases) {
    rx.frequency_hz = c.hz;
    EXPECT_EQ(rx.ModemInputs(c.outputs), c.inputs) << c.hz << " " << int{c.outputs};
  }
}

// --- Pacing. ---

TEST_F(SimTest, PacingTakesTenBitTimesPerByte) {
  rx.baud = 1200;
  const double bt = 10.0 / 1200;
  const std::string frame = ToRx(B({0x04}));  // 6 bytes
  const std::string answer = FromRx(B({0x04, 0x05}));
  rx.Input(frame, 1.0);
  EXPECT_NEAR(rx.NextDue(), 1.0 + bt, 1e-9);
  EXPECT_EQ(rx.Output(1.0 + 5.5 * bt), frame.substr(0, 5));
  EXPECT_EQ(rx.Output(1.0 + 6.5 * bt), frame.substr(5));
  // The answer follows the end of the frame, also byte by byte.
  EXPECT_NEAR(rx.NextDue(), 1.0 + 7 * bt, 1e-9);
  EXPECT_EQ(rx.Output(1.0 + 12.5 * bt), answer.substr(0, 6));
  EXPECT_EQ(rx.Output(1.0 + 13.5 * bt), answer.substr(6));
  EXPECT_EQ(rx.NextDue(), Receiver::kNever);
}

TEST_F(SimTest, PacingQueuesAWriteBehindTheOneBefore) {
  rx.baud = 9600;
  const double bt = 10.0 / 9600;
  rx.Input(B({0x01, 0x02}), 0.0);
  rx.Input(B({0x03}), 0.0);  // written while the line is still busy
  EXPECT_EQ(rx.Output(2.5 * bt), B({0x01, 0x02}));
  EXPECT_NEAR(rx.NextDue(), 3 * bt, 1e-12);
}

// Both stations on the line at once: each overlapping pair of bytes is
// lost, and everyone hears the two ANDed in their place. The receiver's
// acknowledgement and a frame written right behind the echo overlap byte
// for byte, so neither survives and the receiver ignores what it heard.
TEST_F(SimTest, BytesSentTogetherCollide) {
  rx.baud = 9600;
  const double bt = 10.0 / 9600;
  const std::string set = ToRx(B({0x00, 0x00, 0x00, 0x50, 0x45, 0x01}));
  rx.Input(set, 0.0);
  EXPECT_EQ(rx.Output(11 * bt), set);
  rx.Input(ToRx(B({0x03})), 11 * bt);  // while FE FE E0 08 FB FD is under way
  EXPECT_EQ(rx.Output(1.0), B({0xFE, 0xFE, 0x00, 0x00, 0x03, 0xFD}));
  EXPECT_EQ(rx.collisions, 12);
  ASSERT_EQ(rx.frames_heard.size(), 1u);  // the 00 only
}

// After a collision the line's idle time until the controller's next frame
// is noted: from the last byte of either frame that collided, less what the
// receiver sends meanwhile.
TEST_F(SimTest, IdleTimeAfterACollisionIsMeasuredToTheNextFrame) {
  const double bt = 10.0 / 9600;
  const std::string read = ToRx(B({0x03}));                               // 6 bytes
  const std::string set = ToRx(B({0x00, 0x00, 0x00, 0x50, 0x45, 0x01}));  // 11 bytes
  const struct {
    const char* name;
    double report_at;  // the dial report, 11 bytes, starts
    std::string frame;
    double frame_at;       // the controller's frame starts
    double second_report;  // another report is sent then (< 0: none)
    double next_frame_at;
    double idle;
  } cases[] = {
      {"ReportEndsLast", 0.0, read, 0.5 * bt, -1, 11 * bt + 0.008, 0.008},
      {"ReportStartsOverTheFrame", 3.0 * bt, read, 0.0, -1, 14 * bt + 0.008, 0.008},
      {"FrameEndsLast", 0.0, set, 8.0 * bt, -1, 19 * bt + 0.008, 0.008},
      {"AnotherReportRightBehind", 0.0, read, 0.5 * bt, 0.5 * bt, 22 * bt + 0.008, 0.008},
      {"AnotherReportLater", 0.0, read, 0.5 * bt, 20 * bt, 31 * bt + 0.008, 9 * bt + 0.008},
  };
  for (const auto& c : cases) {
    Receiver line;
    line.baud = 9600;
    const double t0 = 1.0;
    line.TurnDial(146520000, t0 + c.report_at);
    line.Input(c.frame, t0 + c.frame_at);
    EXPECT_GT(line.collisions, 0) << c.name;
    if (c.second_report >= 0) line.TurnDial(146530000, t0 + c.second_report);
    EXPECT_TRUE(line.idle_after_collision.empty()) << c.name;
    line.Input(read, t0 + c.next_frame_at);
    ASSERT_EQ(line.idle_after_collision.size(), 1u) << c.name;
    EXPECT_NEAR(line.idle_after_collision[0], c.idle, 1e-9) << c.name;
    line.Input(read, t0 + 1.0);  // no collision before it: nothing more noted
    EXPECT_EQ(line.idle_after_collision.size(), 1u) << c.name;
  }
}

TEST_F(SimTest, BytesBackToBackDoNotCollide) {
  rx.baud = 1200;
  const double bt = 10.0 / 1200;
  const std::string read = ToRx(B({0x03}));
  const std::string report = FromRx(B({0x03, 0x00, 0x00, 0x01, 0x45, 0x01}));
  rx.Input(read, 0.0);
  rx.Input(read, 17 * bt);  // the moment the report's last byte is through
  EXPECT_EQ(rx.Output(1.0), read + report + read + report);
  EXPECT_EQ(rx.collisions, 0);
}

// --- Joined to the virtual platform. ---

TEST(SimPeerTest, ServesTheSerialLineAndThePrinterPort) {
  Receiver rx;
  rx.signals = {{145.010, 10.0}};
  rx.faults.answer_delay = 0.25;
  rcv::VirtualPlatform io;
  rcv::test::SimPeer peer(rx);
  peer.Attach(io);
  ASSERT_TRUE(io.OpenSerial(1, 1200));
  const std::string frame = ToRx(B({0x03}));
  io.WriteSerial(frame);
  std::string got;
  io.ReadSerial(got);
  EXPECT_EQ(got, frame);
  io.Wait(10.0);  // wakes when the answer is due
  EXPECT_DOUBLE_EQ(io.now, 0.25);
  io.ReadSerial(got);
  EXPECT_EQ(got, frame + FromRx(B({0x03, 0x00, 0x00, 0x01, 0x45, 0x01})));
  EXPECT_EQ(peer.NextDue(), rcv::Platform::kNoDeadline);

  io.PortOut(0x378, 0x00);
  const std::uint8_t s0 = io.PortIn(0x379);
  io.PortOut(0x378, 0x01);
  EXPECT_NE(s0, io.PortIn(0x379));
}

}  // namespace
