// The fixed-layout texts and their arithmetic: formatting, acceptance, the
// data bytes of the receiver commands, steps, presets and modes.
#include "library/frequency_text.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bytes.h"
#include "link/reply_parsing.h"

namespace rcv {
namespace {

// A whole number of hertz as a FrequencyText, written independently of the
// code under test.
std::string TextOfHertz(std::uint64_t hz) {
  char text[32];
  // The integer MHz padded to four digits and the remaining hertz padded to six: 145010000 Hz
  // gives "0145.010000". 32 bytes hold any 64-bit value split this way.
  std::snprintf(text, sizeof text, "%04llu.%06llu", static_cast<unsigned long long>(hz / 1000000),
                static_cast<unsigned long long>(hz % 1000000));
  return text;
}

TEST(FrequencyTextNumericValue, ReadsTheLongestLeadingDecimalNumber) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"0145.010000", 145.01},
      {"0001.0", 1.0},
      {"25000.00000", 25000.0},
      {"----.------", 0.0},
      {"", 0.0},
      {"abc", 0.0},
      {"-3.5", -3.5},
      {"+2.25", 2.25},
      {"12abc", 12.0},
      {"1.2.3", 1.2},
      {"7.", 7.0},
      {".5", 0.5},
      {"-", 0.0},
      {"-.", 0.0},
      {" 7", 0.0},
      {"42", 42.0},
      {"0024.999999", 24.999999},
  };
  // The values are compared exactly. A leading sign is read, a leading blank or a sign with no
  // digits gives 0, and reading stops at the second point, so "1.2.3" is 1.2.
  for (const auto& c : cases) EXPECT_EQ(NumericValue(c.text), c.value) << '"' << c.text << '"';
}

TEST(FrequencyTextFormat, GivesTheDocumentedTexts) {
  const struct {
    double mhz;
    const char* text;
  } cases[] = {
      {145.01, "0145.010000"},
      {145.0 + 0.0125, "0145.012500"},
      {99.5, "0099.500000"},
      {1998.9999, "1998.999900"},
      {145.0225, "0145.022500"},
      {1998.9995, "1998.999500"},
      {144.999999999, "0145.000000"},
      {999.99999995, "1000.000000"},
      {25.0, "0025.000000"},
      {1998.999999, "1998.999999"},
      // Less than 0.1 Hz below a whole hertz comes out on it; more does not.
      {145.01 - 0.00000005, "0145.010000"},
      {145.01 - 0.00000011, "0145.009999"},
      {145.01 + 0.0000005, "0145.010000"},
      // From 1999.0 up, the one text the acceptance rule turns away.
      {1999.0, "25000.00000"},
      {1999.5, "25000.00000"},
      {2150.3, "25000.00000"},
      {1e300, "25000.00000"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatFrequency(c.mhz), c.text) << c.mhz;
}

TEST(FrequencyTextFormat, ValuesBelowTwentyFiveMegahertzAreNotAccepted) {
  // Negative values, even just below zero and as far as −1e300, must also give a text the
  // acceptance rule turns away.
  for (double mhz : {24.99, 24.9999, 1.0, 0.0, -0.0000001, -0.5, -1.0, -9999.9, -1e300}) {
    const std::string text = FormatFrequency(mhz);
    EXPECT_FALSE(AcceptableFrequency(text)) << mhz << " gave " << text;
  }
}

TEST(FrequencyTextAcceptance, AcceptsTwentyFiveTo1999Megahertz) {
  const struct {
    const char* text;
    bool accepted;
  } cases[] = {
      {"0025.000000", true},  {"0145.010000", true},  {"1999.999999", true},
      {"1999.000000", true},  {"0024.999999", false}, {"----.------", false},
      {"25000.00000", false}, {"2000.000000", false}, {"", false},
      {"0000.000000", false}, {"-145.010000", false},
  };
  // Only texts from 0025.000000 up to 1999.999999 pass; dashes, empty text, zero, negative values,
  // 2000 MHz and 25000.00000 fail.
  for (const auto& c : cases) EXPECT_EQ(AcceptableFrequency(c.text), c.accepted) << c.text;
}

TEST(FrequencyTextData, PacksTenDigitsLeastSignificantFirst) {
  const struct {
    const char* text;
    std::vector<int> data;
  } cases[] = {
      {"0145.010000", {0x00, 0x00, 0x01, 0x45, 0x01}},
      {"1296.000000", {0x00, 0x00, 0x00, 0x96, 0x02}},
      {"1024.512345", {0x45, 0x23, 0x51, 0x24, 0x00}},
      {"1999.999999", {0x99, 0x99, 0x99, 0x99, 0x09}},
      {"0025.000000", {0x00, 0x00, 0x00, 0x25, 0x00}},
      // Typed short of the fixed layout: lined up at the point.
      {"145.01", {0x00, 0x00, 0x01, 0x45, 0x01}},
  };
  // Digits 0145010000 pair up as 01 45 01 00 00 and are sent last pair first: 00 00 01 45 01. The
  // thousands digit goes out as 0, so 1296.000000 ends in 0x02, not 0x12.
  for (const auto& c : cases) EXPECT_EQ(FrequencyData(c.text), Bytes(c.data)) << c.text;
}

TEST(FrequencyTextData, ChannelDataIsOnePackedByte) {
  const struct {
    const char* text;
    int byte;
  } cases[] = {{"42", 0x42}, {"07", 0x07}, {"01", 0x01}, {"99", 0x99}, {"00", 0x00}};
  // Two digits packed into one byte, high nibble first: "42" gives 0x42.
  for (const auto& c : cases) EXPECT_EQ(ChannelData(c.text), Bytes({c.byte})) << c.text;
}

TEST(FrequencyTextChannel, TextAndNumberOfAChannel) {
  const struct {
    int number;
    const char* text;
  } cases[] = {{1, "01"}, {7, "07"}, {10, "10"}, {42, "42"}, {99, "99"}};
  for (const auto& c : cases) {
    EXPECT_EQ(ChannelText(c.number), c.text);
    EXPECT_EQ(ChannelNumber(c.text), c.number);
  }
  // A fractional channel text rounds, so 7.6 is channel 8, and dashes give 0.
  EXPECT_EQ(ChannelNumber("7.6"), 8);
  EXPECT_EQ(ChannelNumber("--"), 0);
}

// A step from Frequency by Increment, formatted as it would be sent.
struct StepCase {
  const char* frequency;
  const char* increment;
  bool up;
  const char* sent;  // nullptr: the text is turned away
};

TEST(FrequencyTextStep, StepsStayWithinTheAcceptedRange) {
  const StepCase cases[] = {
      {"0145.010000", "0012.5", true, "0145.022500"},
      {"0145.010000", "0001.0", false, "0145.009000"},
      {"0145.010000", "0000.1", true, "0145.010100"},
      {"1998.998000", "0001.0", true, "1998.999000"},
      {"1998.999000", "0001.0", true, nullptr},
      {"0025.000000", "0001.0", false, nullptr},
      {"0025.001000", "0001.0", false, "0025.000000"},
      // 25 MHz reached from just above, through base-2 rounding.
      {"0025.000100", "0000.1", false, "0025.000000"},
      {"----.------", "0001.0", true, nullptr},
      {"----.------", "5000.0", true, nullptr},
      {"----.------", "0001.0", false, nullptr},
      {"1999.500000", "0000.1", true, nullptr},
      {"1999.500000", "0000.1", false, nullptr},
      {"1999.500000", "0500.0", false, nullptr},
      {"1999.500000", "1000.0", false, "1998.500000"},
  };
  for (const StepCase& c : cases) {
    // StepValue's result is formatted before it is judged, so a step is refused exactly when the
    // text that would be sent is. Down 1000 kHz from 1999.5 MHz gives 1998.5, which is accepted.
    // Down 500 kHz gives 1999.0, which formats to 25000.00000 and is refused.
    const std::string text = FormatFrequency(StepValue(c.frequency, c.increment, c.up));
    const std::string what =
        std::string(c.frequency) + (c.up ? " + " : " - ") + c.increment + " gave " + text;
    if (c.sent) {
      EXPECT_EQ(text, c.sent) << what;
      EXPECT_TRUE(AcceptableFrequency(text)) << what;
    } else {
      EXPECT_FALSE(AcceptableFrequency(text)) << what;
    }
  }
}

// Index 0 is unused so that preset numbers match the array indices.
class FrequencyTextPresets : public ::testing::Test {
 protected:
  // Numbered from 1, as in ProgramState.
  const std::array<std::string, 11> presets{"",       "0000.1", "0001.0", "0005.0",
                                            "0010.0", "0012.5", "0025.0", "0100.0",
                                            "0600.0", "1000.0", "5000.0"};
  static constexpr int kCount = 10;
};

TEST_F(FrequencyTextPresets, NextLargerStep) {
  const struct {
    const char* from;
    const char* to;
  } cases[] = {
      {"0000.1", "0001.0"}, {"0001.0", "0005.0"}, {"0007.0", "0010.0"},
      {"0012.5", "0025.0"}, {"1000.0", "5000.0"}, {"5000.0", "5000.0"},
      {"7000.0", "5000.0"}, {"9999.9", "5000.0"}, {"0000.0", "0000.0"},
  };
  for (const auto& c : cases) {
    // The next preset above the step is chosen; a step at or beyond the top preset gives the top
    // preset, 5000.0, even when the step is larger.
    EXPECT_EQ(NextLargerStep(c.from, presets.data(), kCount), c.to) << c.from;
  }
}

TEST_F(FrequencyTextPresets, NextSmallerStep) {
  const struct {
    const char* from;
    const char* to;
  } cases[] = {
      {"0005.0", "0001.0"}, {"0007.0", "0005.0"}, {"0001.0", "0000.1"}, {"0000.1", "0000.1"},
      {"0000.0", "0000.1"}, {"5000.0", "1000.0"}, {"0025.0", "0012.5"}, {"7000.0", "7000.0"},
  };
  for (const auto& c : cases) {
    // The next preset below the step is chosen; anything at or below 0000.1 gives 0000.1, while
    // 7000.0, above every preset, stays as it is.
    EXPECT_EQ(NextSmallerStep(c.from, presets.data(), kCount), c.to) << c.from;
  }
}

TEST_F(FrequencyTextPresets, FewerThanTwoPresetsChangeNothing) {
  EXPECT_EQ(NextLargerStep("0001.0", presets.data(), 1), "0001.0");
  EXPECT_EQ(NextSmallerStep("0001.0", presets.data(), 1), "0001.0");
}

TEST(FrequencyTextMode, NamesDataAndReportedCodes) {
  const struct {
    const char* code;
    const char* name;
    std::vector<int> data;
  } cases[] = {
      {"1", "AM ", {0x02}},
      {"A", "AM ", {0x02}},
      {"2", "FM ", {0x05}},
      {"M", "FM ", {0x05}},
      {"3", "FMn", {0x05, 0x02}},
      {"N", "FMn", {0x05, 0x02}},
      {"4", "SSB", {0x05, 0x00}},
      {"S", "SSB", {0x05, 0x00}},
      {"-", "---", {}},
      {"?", "ERR", {}},
      {"", "AM ", {}},
  };
  // A digit and its letter name the same mode with the same data bytes; names are three cells
  // wide, "-" gives dashes with no data, an unknown code gives ERR, and an empty code shows AM
  // with no data.
  for (const auto& c : cases) {
    EXPECT_EQ(ModeName(c.code), c.name) << '"' << c.code << '"';
    EXPECT_EQ(ModeData(c.code), Bytes(c.data)) << '"' << c.code << '"';
  }
}

TEST(FrequencyTextMode, ReportedModeData) {
  const struct {
    std::vector<int> data;
    const char* code;
  } cases[] = {
      {{0x02}, "1"},       {{0x02, 0x05}, "1"},       {{0x05}, "2"}, {{0x05, 0x02}, "3"},
      {{0x05, 0x00}, "4"}, {{0x05, 0x07}, "2"},       {{0x06}, "?"}, {{0x00, 0x02}, "?"},
      {{}, "?"},           {{0x05, 0x00, 0x02}, "4"},
  };
  // The first byte 0x02 means AM whatever follows it. After 0x05, a second byte 0x02 or 0x00 picks
  // code 3 or 4, while no second byte or an unknown one gives FM. Bytes past the second are
  // ignored, and an unknown first byte or no data gives "?".
  for (const auto& c : cases) {
    EXPECT_EQ(ReportedModeCode(Bytes(c.data)), c.code) << ::testing::PrintToString(c.data);
  }
}

// Every whole hertz the receiver may be sent formats to its own text, also
// from just under a hertz, and its frequency data decode back to it, with
// the thousands digit sent as 0.
TEST(FrequencyTextProperty, WholeHertzSurviveFormattingAndTheFrequencyData) {
  // The fixed seed makes each run draw the same 20000 frequencies.
  std::mt19937_64 prng(20240611);
  std::uniform_int_distribution<std::uint64_t> hertz(25'000'000, 1'999'999'999);
  for (int i = 0; i < 20000; ++i) {
    const std::uint64_t hz = hertz(prng);
    const std::string text = TextOfHertz(hz);
    ASSERT_TRUE(AcceptableFrequency(text)) << text;
    // Values from 1999.0 MHz up format to 25000.00000, so only lower ones can round-trip through
    // FormatFrequency.
    if (hz < 1'999'000'000) {
      const double mhz = NumericValue(text);
      ASSERT_EQ(FormatFrequency(mhz), text);
      // 0.09 Hz below a whole hertz must still format to that hertz.
      ASSERT_EQ(FormatFrequency(mhz - 0.00000009), text);
    }
    // Three header bytes go before the five data bytes, as they stand in a reply frame.
    const std::string frame = std::string("\xE0\x08\x03", 3) + FrequencyData(text);
    std::string expected = text;
    // The decoded text carries 0 as its thousands digit, because FrequencyData sends that digit as
    // 0.
    expected[0] = '0';
    ASSERT_EQ(DecodeFrequency(frame, 4), expected) << text;
  }
}

}  // namespace
}  // namespace rcv
