// Cutting the received stream into frames: scripts of byte pieces pushed
// into RxBuffer, with the state expected after each piece.
#include "link/reply_parsing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bytes.h"
#include "core/program_state.h"
#include "core/squelch.h"
#include "virtual_platform.h"

namespace rcv {
namespace {

// Builds n copies of one byte, for the runs of noise and padding that push FrameBuffer against its
// limit.
std::string Repeat(int byte, std::size_t n) { return std::string(n, static_cast<char>(byte)); }

// Renders bytes as upper-case hex pairs with one space between them, so buffers are compared and
// failures printed byte by byte; bytes 0xFE 0x0A give "FE 0A", and an empty string gives an empty
// one.
std::string Hex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (unsigned char b : bytes) {
    if (!hex.empty()) hex += ' ';
    // High nibble first, then low, so each byte always gives exactly two digits.
    hex += kDigits[b >> 4];
    hex += kDigits[b & 0x0F];
  }
  return hex;
}

// The receiver's report of 145.010000 MHz, as it comes down the line.
const std::string kReport145 =
    Bytes({0xFE, 0xFE, 0xE0, 0x08, 0x03, 0x00, 0x00, 0x01, 0x45, 0x01, 0xFD});
// The echo of FreqRead, and the body it echoes.
const std::string kFreqReadEcho = Bytes({0xFE, 0xFE, 0x08, 0xE0, 0x03, 0xFD});
// Each Script puts this in LastSentBody unless it names another body, so kFreqReadEcho is the echo
// the parser expects by default.
const std::string kFreqReadBody = Bytes({0x08, 0xE0, 0x03});

// Starting values of Frequency and Mode; Effects begins from them, so a piece that should change
// neither expects exactly these.
constexpr char kStartFrequency[] = "0430.000000";
constexpr char kStartMode[] = "";

// The state expected after one piece; its defaults mean nothing happened: no acknowledgement, no
// answer, the start frequency and mode, and an empty FrameBuffer.
struct Effects {
  std::string frequency = kStartFrequency;
  std::string mode = kStartMode;
  bool ack = false;
  bool answer = false;
  std::string left;  // FrameBuffer afterwards
};

// Bytes appended to RxBuffer by one Push, with the state expected once ProcessReceived has run on
// them.
struct Piece {
  std::string bytes;
  Effects after;
};

// A named sequence of pieces; last_sent goes into LastSentBody before the first piece, and
// ChangedEchoIsNoEcho sets it to a body that differs from the received one in a single byte.
struct Script {
  const char* name;
  std::vector<Piece> pieces;
  std::string last_sent = kFreqReadBody;
};

// Lets gtest print a Script by its name rather than by its bytes.
void PrintTo(const Script& c, std::ostream* os) { *os << c.name; }

class ReplyParsingTest : public ::testing::Test {
 protected:
  // Every test starts from the same Frequency and Mode that Effects expects by default.
  ReplyParsingTest() : s(io) {
    s.Frequency = kStartFrequency;
    s.Mode = kStartMode;
  }

  // One piece arriving on the line: append it, then run the parser once.
  void Push(const std::string& bytes) {
    s.RxBuffer += bytes;
    ProcessReceived(s);
  }

  // Besides the expected fields, checks what must hold after every run: RxBuffer fully taken in,
  // FrameBuffer within kFrameBufferLimit, and InProcessReceived cleared again.
  void ExpectEffects(const Effects& e, const std::string& where) {
    EXPECT_EQ(s.Frequency, e.frequency) << where;
    EXPECT_EQ(s.Mode, e.mode) << where;
    EXPECT_EQ(s.AckSeen, e.ack) << where;
    EXPECT_EQ(s.AnswerSeen, e.answer) << where;
    // Compared as hex so a mismatch shows exactly which bytes were left over.
    EXPECT_EQ(Hex(s.FrameBuffer), Hex(e.left)) << where;
    EXPECT_TRUE(s.RxBuffer.empty()) << where;
    EXPECT_LE(s.FrameBuffer.size(), kFrameBufferLimit) << where;
    EXPECT_FALSE(s.InProcessReceived) << where;
  }

  // Declared before s, so it is constructed first and is ready when the constructor builds s on
  // it.
  VirtualPlatform io;
  ProgramState s;
};

class ReplyScriptTest : public ReplyParsingTest, public ::testing::WithParamInterface<Script> {};

// Pieces are pushed in order and the state is checked after each, with the piece's number and
// bytes in the message so the failing step can be found.
TEST_P(ReplyScriptTest, EachPieceHasItsEffects) {
  const Script& c = GetParam();
  s.LastSentBody = c.last_sent;
  for (std::size_t i = 0; i < c.pieces.size(); ++i) {
    Push(c.pieces[i].bytes);
    ExpectEffects(c.pieces[i].after,
                  "after piece " + std::to_string(i + 1) + ": " + Hex(c.pieces[i].bytes));
  }
}

// Expected effects of a frequency report: answer set, and ack only where the echo of FreqRead came
// earlier in the same script.
Effects Freq(const char* text, bool ack = false) {
  Effects e;
  e.frequency = text;
  e.answer = true;
  e.ack = ack;
  return e;
}
Effects ModeIs(const char* code) {
  Effects e;
  e.mode = code;
  e.answer = true;
  return e;
}
Effects AnswerOnly() {
  Effects e;
  e.answer = true;
  return e;
}
Effects AckOnly() {
  Effects e;
  e.ack = true;
  return e;
}
// Nothing changed except bytes that may still wait in FrameBuffer for an end byte.
Effects Nothing(std::string left = {}) {
  Effects e;
  e.left = std::move(left);
  return e;
}

// The mode report the scripts expect to set Mode to "2".
const std::string kModeReportFm = Bytes({0xFE, 0xFE, 0xE0, 0x08, 0x04, 0x05, 0xFD});
const std::size_t kLimit = kFrameBufferLimit;

// Trace of the preamble cases: one extra FE before kReport145 makes three FE bytes and the report
// is lost, two extra make four and it is read, three extra make five and it is lost again;
// LongNoiseKeepsThePairingOfPreambleBytes checks the same after noise.
INSTANTIATE_TEST_SUITE_P(
    Streams, ReplyScriptTest,
    ::testing::Values(
        Script{"WholeReport", {{kReport145, Freq("0145.010000")}}},
        Script{"ReportInTwoPieces",
               {{kReport145.substr(0, 7), Nothing(kReport145.substr(0, 7))},
                {kReport145.substr(7), Freq("0145.010000")}}},
        Script{"NoiseBeforeThePreamble",
               {{Bytes({0x00, 0xFE, 0x7F, 0xFE, 0xFE, 0xE0, 0x08, 0x04, 0x05, 0xFD}),
                 ModeIs("2")}}},
        Script{"StrayCompletePreamble",
               {{Bytes({0xFE, 0xFE, 0x12, 0x34}) + kModeReportFm, ModeIs("2")}}},
        Script{"ThreePreambleBytesShiftTheFrame",
               {{Bytes({0xFE}) + kReport145, Nothing()}}},
        Script{"FourPreambleBytesReadCorrectly",
               {{Bytes({0xFE, 0xFE}) + kReport145, Freq("0145.010000")}}},
        Script{"FivePreambleBytesShiftTheFrame",
               {{Bytes({0xFE, 0xFE, 0xFE}) + kReport145, Nothing()}}},
        Script{"BlankMemoryChannel",
               {{Bytes({0xFE, 0xFE, 0xE0, 0x08, 0x03, 0xFF, 0xFD}), Freq("----.------")}}},
        Script{"BlankMemoryChannelWithFiveBytes",
               {{Bytes({0xFE, 0xFE, 0xE0, 0x08, 0x03, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFD}),
                 Freq("----.------")}}},
        Script{"FrequencyReportSentOnItsOwn",
               {{Bytes({0xFE, 0xFE, 0x00, 0x08, 0x00, 0x00, 0x50, 0x92, 0x33, 0x12, 0xFD}),
                 Freq("1233.925000")}}},
        Script{"DigitsShownAsTheyCome",
               {{Bytes({0xFE, 0xFE, 0xE0, 0x08, 0x03, 0x00, 0x00, 0x1A, 0x45, 0x01, 0xFD}),
                 Freq("0145.1A0000")}}},
        Script{"ShortFrequencyReportIgnored",
               {{Bytes({0xFE, 0xFE, 0xE0, 0x08, 0x03, 0x00, 0x00, 0x01, 0x45, 0xFD}),
                 AnswerOnly()},
                {Bytes({0xFE, 0xFE, 0xE0, 0x08, 0x00, 0xFD}), AnswerOnly()}}},
        Script{"EchoThenAnswerInOnePiece",
               {{kFreqReadEcho +
                     Bytes({0xFE, 0xFE, 0xE0, 0x08, 0x03, 0x00, 0x50, 0x92, 0x33, 0x12, 0xFD}),
                 Freq("1233.925000", true)}}},
        Script{"EchoHandledBeforeTheAnswerArrives",
               {{kFreqReadEcho + kReport145.substr(0, 4), [] {
                   // After the first piece the echo is already acknowledged while the first four
                   // bytes of the report wait in FrameBuffer; the second piece completes the
                   // report.
                   Effects e = AckOnly();
                   e.left = kReport145.substr(0, 4);
                   return e;
                 }()},
                {kReport145.substr(4), Freq("0145.010000", true)}}},
        Script{"EchoIsNoAnswer", {{kFreqReadEcho, AckOnly()}}},
        Script{"ChangedEchoIsNoEcho",
               {{Bytes({0xFE, 0xFE, 0x08, 0xE0, 0x00, 0x00, 0x00, 0x01, 0x46, 0x01, 0xFD}),
                 Nothing()}},
               Bytes({0x08, 0xE0, 0x00, 0x00, 0x00, 0x01, 0x45, 0x01})},
        Script{"EchoOfAnEarlierFrameIsNoEcho",
               {{Bytes({0xFE, 0xFE, 0x08, 0xE0, 0x04, 0xFD}), Nothing()}}},
        Script{"OtherStationsIgnored",
               {{Bytes({0xFE, 0xFE, 0xE0, 0x12, 0x03, 0x00, 0x00, 0x01, 0x45, 0x01, 0xFD}),
                 Nothing()}}},
        Script{"ModeReports",
               {{Bytes({0xFE, 0xFE, 0xE0, 0x08, 0x04, 0x05, 0x00, 0xFD}), ModeIs("4")},
                {Bytes({0xFE, 0xFE, 0xE0, 0x08, 0x01, 0x05, 0x02, 0xFD}), ModeIs("3")},
                {Bytes({0xFE, 0xFE, 0xE0, 0x08, 0x04, 0x02, 0xFD}), ModeIs("1")},
                {Bytes({0xFE, 0xFE, 0xE0, 0x08, 0x04, 0x06, 0xFD}), ModeIs("?")}}},
        Script{"AcceptAndRefuseAreAnswers",
               {{Bytes({0xFE, 0xFE, 0xE0, 0x08, 0xFB, 0xFD}), AnswerOnly()},
                {Bytes({0xFE, 0xFE, 0xE0, 0x08, 0xFA, 0xFD}), AnswerOnly()}}},
        Script{"BareEndByte", {{Bytes({0xFD}), Nothing()}}},
        Script{"PreambleAndEndOnly", {{Bytes({0xFE, 0xFE, 0xFD}), Nothing()}}},
        Script{"FrameShorterThanThreeBytes",
               {{Bytes({0xFE, 0xFE, 0xE0, 0x08, 0xFD}), Nothing()}}},
        Script{"NoPreambleBeforeTheEnd",
               {{Bytes({0xE0, 0x08, 0x03, 0x00, 0x00, 0x01, 0x45, 0x01, 0xFD}), Nothing()}}},
        // FrameBuffer stays within its limit while no end byte comes.
        Script{"LongNoiseDropped",
               {{Repeat(0x11, 1000), Nothing()}, {kReport145, Freq("0145.010000")}}},
        Script{"LongNoiseKeepsATrailingPreambleByte",
               {{Repeat(0x11, 1000) + Bytes({0xFE}), Nothing(Bytes({0xFE}))},
                {kReport145.substr(1), Freq("0145.010000")}}},
        Script{"LongNoiseKeepsTheFrameBeginningAfterIt",
               {{Repeat(0x11, kLimit) + kReport145.substr(0, 6), Nothing(kReport145.substr(0, 6))},
                {kReport145.substr(6), Freq("0145.010000")}}},
        Script{"LongNoiseKeepsThePairingOfPreambleBytes",
               {{Repeat(0x11, kLimit) + Bytes({0xFE, 0xFE, 0xFE}), Nothing(Bytes({0xFE, 0xFE, 0xFE}))},
                {kReport145.substr(2), Nothing()}}},
        Script{"OverlongFrameDropped",
               {{kReport145.substr(0, 5) + Repeat(0x00, 2 * kLimit), Nothing()},
                {Bytes({0xFD}) + kReport145, Freq("0145.010000")}}},
        Script{"FrameDroppedWhenItOutgrowsTheLimit",
               {{kReport145.substr(0, 5) + Repeat(0x00, kLimit - 5),
                 Nothing(kReport145.substr(0, 5) + Repeat(0x00, kLimit - 5))},
                {Bytes({0x00}), Nothing()},
                {Bytes({0xFD}), Nothing()},
                {kReport145, Freq("0145.010000")}}}),
    [](const ::testing::TestParamInfo<Script>& param) { return std::string(param.param.name); });

// Every way of cutting the 11 bytes of a report into pieces: the report is
// handled once, when its end byte arrives, and nothing is left over.
TEST_F(ReplyParsingTest, ReportHandledOnceInEverySplit) {
  // 11 bytes have 10 gaps between them and each bit of mask decides whether to cut at one gap, so
  // the loop runs 1024 splits; mask 0 pushes the report whole.
  const std::size_t cuts = kReport145.size() - 1;
  for (unsigned mask = 0; mask < (1u << cuts); ++mask) {
    // Reset between splits, so each split starts from the same state.
    s.Frequency = kStartFrequency;
    s.AnswerSeen = false;
    s.FrameBuffer.clear();
    std::size_t from = 0;
    for (std::size_t at = 1; at <= kReport145.size(); ++at) {
      // Gaps whose bit is clear are skipped, and the end of the report always closes a piece; mask
      // 0b101 cuts at 1 and 3, giving pieces of 1, 2 and 8 bytes.
      if (at < kReport145.size() && !(mask & (1u << (at - 1)))) continue;
      Push(kReport145.substr(from, at - from));
      from = at;
      const bool complete = at == kReport145.size();
      // Frequency and AnswerSeen change only on the piece that brings the end byte, never earlier.
      ASSERT_EQ(s.Frequency, complete ? "0145.010000" : kStartFrequency) << "split " << mask;
      ASSERT_EQ(s.AnswerSeen, complete) << "split " << mask;
    }
    EXPECT_TRUE(s.FrameBuffer.empty()) << "split " << mask;
    // Nothing of it is left to be handled a second time.
    s.Frequency = kStartFrequency;
    s.AnswerSeen = false;
    // An empty push reruns the parser; a frame left behind would be handled a second time here and
    // change Frequency again.
    Push("");
    ASSERT_EQ(s.Frequency, kStartFrequency) << "split " << mask;
    ASSERT_FALSE(s.AnswerSeen) << "split " << mask;
  }
}

TEST_F(ReplyParsingTest, FrequencyReportSamplesTheSquelch) {
  LocateSquelchPort(s);
  bool parsing_while_sampled = false;
  // The stub records whether status reads happen while parsing runs and returns 0x40 or 0x00 by
  // bit 0 of the data written, which the test expects to read as open; the 0x7F stub below reads
  // as closed.
  io.printer_status = [&](std::uint16_t, std::uint8_t data) {
    parsing_while_sampled = s.InProcessReceived;
    return static_cast<std::uint8_t>(data & 1 ? 0x40 : 0x00);  // a signal is present
  };
  Push(kReport145);
  EXPECT_TRUE(s.SquelchOpen);
  EXPECT_TRUE(parsing_while_sampled);
  EXPECT_FALSE(s.InProcessReceived);

  io.printer_status = [](std::uint16_t, std::uint8_t) { return std::uint8_t{0x7F}; };
  Push(kReport145);
  EXPECT_FALSE(s.SquelchOpen);
  // A mode report leaves the squelch as it was.
  s.SquelchOpen = true;
  Push(kModeReportFm);
  EXPECT_TRUE(s.SquelchOpen);
}

// A failure while a frame is acted on still ends the parsing run, and the
// frame, already taken out, is not handled again; later frames still are.
TEST_F(ReplyParsingTest, FailureWhileHandlingLeavesConsistentBuffers) {
  LocateSquelchPort(s);
  // Every status read throws, so acting on the frequency report fails in the middle.
  io.printer_status = [](std::uint16_t, std::uint8_t) -> std::uint8_t { throw ProgramError{57}; };
  // Two frames in one run: after the throw the frequency report is gone, the mode report waits
  // whole in FrameBuffer, and RxBuffer is empty.
  s.RxBuffer = kReport145 + kModeReportFm;
  EXPECT_THROW(ProcessReceived(s), ProgramError);
  EXPECT_FALSE(s.InProcessReceived);
  EXPECT_TRUE(s.RxBuffer.empty());
  EXPECT_EQ(Hex(s.FrameBuffer), Hex(kModeReportFm));

  // With the stub removed, an empty push handles only the waiting mode report: Frequency keeps its
  // start value while Mode becomes "2".
  io.printer_status = nullptr;
  s.Frequency = kStartFrequency;
  s.AnswerSeen = false;
  Push("");
  EXPECT_EQ(s.Frequency, kStartFrequency);
  EXPECT_EQ(s.Mode, "2");
  EXPECT_TRUE(s.AnswerSeen);
}

// Bytes that come back where the echo of FreqRead belongs (written at 0,
// its place open until 0.1 s), each piece at its time: whether they show a
// collision, and whether the echo was seen all the same.
struct EchoPlaceCase {
  const char* name;
  // Pairs of a time in seconds and the bytes arriving then; io.now is set to that time before each
  // push.
  std::vector<std::pair<double, std::string>> pieces;
  bool collision;
  bool ack;
};

void PrintTo(const EchoPlaceCase& c, std::ostream* os) { *os << c.name; }

class EchoPlaceTest : public ReplyParsingTest,
                      public ::testing::WithParamInterface<EchoPlaceCase> {};

TEST_P(EchoPlaceTest, BytesOtherThanTheEchoAreACollision) {
  const EchoPlaceCase& c = GetParam();
  // Set up as if FreqRead had just been written, without calling it, so only the pushed bytes
  // decide the outcome.
  s.LastSentBody = kFreqReadBody;
  s.AckSeen = false;
  s.EchoMatched = 0;
  s.EchoPlaceEnd = 0.1;
  for (const auto& [at, bytes] : c.pieces) {
    io.now = at;
    Push(bytes);
  }
  EXPECT_EQ(s.CollisionSeen, c.collision);
  EXPECT_EQ(s.AckSeen, c.ack);
}

// Four FC bytes put where the rest of the echo belongs in JamBytes.
const std::string kJam = Bytes({0xFC, 0xFC, 0xFC, 0xFC});
// The acknowledgement FE FE E0 08 FB FD sent over the echo, byte for byte:
// each pair ANDed.
const std::string kEchoAndAcknowledgement = Bytes({0xFE, 0xFE, 0x00, 0x00, 0x03, 0xFD});

// Time decides between cases: an echo begun inside its place and finished at 0.3 s is still taken,
// half an echo followed at 0.5 s by a report is a collision, and a report first arriving at 0.2 s
// is neither collision nor echo.
INSTANTIATE_TEST_SUITE_P(
    Collisions, EchoPlaceTest,
    ::testing::Values(
        EchoPlaceCase{"WholeEcho", {{0.05, kFreqReadEcho}}, false, true},
        EchoPlaceCase{"EchoInPieces",
                      {{0.02, kFreqReadEcho.substr(0, 2)}, {0.09, kFreqReadEcho.substr(2)}},
                      false,
                      true},
        EchoPlaceCase{"AnswerBehindTheEcho", {{0.05, kFreqReadEcho + kReport145}}, false, true},
        EchoPlaceCase{"EchoFinishingAfterItsPlace",
                      {{0.05, kFreqReadEcho.substr(0, 3)}, {0.3, kFreqReadEcho.substr(3)}},
                      false,
                      true},
        EchoPlaceCase{
            "GarbledByTheAcknowledgement", {{0.05, kEchoAndAcknowledgement}}, true, false},
        EchoPlaceCase{
            "ChangedLastByte", {{0.05, Bytes({0xFE, 0xFE, 0x08, 0xE0, 0x03, 0xFC})}}, true, false},
        EchoPlaceCase{"JamBytes", {{0.03, kFreqReadEcho.substr(0, 2) + kJam}}, true, false},
        EchoPlaceCase{"ReceiverFrameOverTheEcho",
                      {{0.05, kFreqReadEcho.substr(0, 3) + kReport145}},
                      true,
                      false},
        EchoPlaceCase{"BrokenOffEchoThenOtherBytes",
                      {{0.05, kFreqReadEcho.substr(0, 4)}, {0.5, kReport145}},
                      true,
                      false},
        // The echo still comes whole after the noise: the exchange takes it.
        EchoPlaceCase{"NoiseBeforeTheEcho", {{0.05, Bytes({0x00}) + kFreqReadEcho}}, true, true},
        // Not in the echo's place: a line without an echo, the receiver
        // reporting later on its own.
        EchoPlaceCase{"ReportAfterThePlaceHasPassed", {{0.2, kReport145}}, false, false},
        EchoPlaceCase{"NothingComesBack", {}, false, false}),
    [](const auto& p) { return std::string(p.param.name); });

// Frames from the receiver are told by its address, whichever it is.
TEST_F(ReplyParsingTest, ReportsCountFromTheReceiversAddressOnly) {
  // The fourth byte of each frame is its sender; a report counts only when that byte equals
  // ReceiverAddress, whichever address is set.
  const struct {
    unsigned char address;
    int from;
    bool taken;
  } cases[] = {{0x08, 0x08, true}, {0x34, 0x34, true}, {0x34, 0x08, false}, {0x08, 0x34, false}};
  for (const auto& c : cases) {
    s.ReceiverAddress = c.address;
    s.Frequency = kStartFrequency;
    s.AnswerSeen = false;
    Push(Bytes({0xFE, 0xFE, 0xE0, c.from, 0x03, 0x00, 0x00, 0x01, 0x45, 0x01, 0xFD}));
    EXPECT_EQ(s.AnswerSeen, c.taken) << int{c.address} << " from " << c.from;
    EXPECT_EQ(s.Frequency, c.taken ? "0145.010000" : kStartFrequency)
        << int{c.address} << " from " << c.from;
  }
}

// Frequency bytes come least significant first and each nibble shows as a hex digit: 00 00 01 45
// 01 reversed reads 01 45 01 00 00, text 0145.010000; 1A stays "1A"; FF as the first data byte
// gives dashes whatever follows.
TEST(ReplyParsingDecode, FrequencyBytesAsHexDigits) {
  const struct {
    std::vector<int> data;
    const char* text;
  } cases[] = {
      {{0x00, 0x00, 0x01, 0x45, 0x01}, "0145.010000"},
      {{0x00, 0x50, 0x92, 0x33, 0x12}, "1233.925000"},
      {{0x99, 0x99, 0x99, 0x99, 0x19}, "1999.999999"},
      {{0x00, 0x00, 0x1A, 0x45, 0x01}, "0145.1A0000"},
      {{0xFF}, "----.------"},
      {{0xFF, 0x00, 0x00, 0x45, 0x01}, "----.------"},
  };
  for (const auto& c : cases) {
    // Each case's data follows the same three-byte head E0 08 03.
    const std::string frame = Bytes({0xE0, 0x08, 0x03}) + Bytes(c.data);
    EXPECT_EQ(DecodeFrequency(frame, 4), c.text) << Hex(frame);
  }
}

}  // namespace
}  // namespace rcv
