// The rigctld protocol on its own: cutting input into lines and commands,
// the forms of the answers, the receiver's terms, and the --rigctld value.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "rigctld/answers.h"
#include "rigctld/command_reader.h"
#include "library/listen_address.h"
#include "rigctld/rig_description.h"

namespace rcv::test {
namespace {

// Drains every complete line the reader holds, stopping when NextLine comes back empty; a part
// line without its line feed stays in the reader.
std::vector<std::string> Lines(LineReader& reader) {
  std::vector<std::string> lines;
  while (auto line = reader.NextLine()) lines.push_back(*line);
  return lines;
}

TEST(LineReaderTest, LinesEndAtLineFeedWithACarriageReturnBeforeItDropped) {
  LineReader reader;
  // Feed returns true when the input is accepted; "F 14" has no line feed yet and waits for the
  // rest.
  ASSERT_TRUE(reader.Feed("f\r\nm\nF 14"));
  EXPECT_EQ(Lines(reader), (std::vector<std::string>{"f", "m"}));
  ASSERT_TRUE(reader.Feed("5000000"));
  EXPECT_TRUE(Lines(reader).empty());
  // A lone CR yields no line yet, since an LF may still follow it; the next feed's LF ends "F
  // 145000000" and that CR goes.
  ASSERT_TRUE(reader.Feed("\r"));
  EXPECT_TRUE(Lines(reader).empty());
  ASSERT_TRUE(reader.Feed("\n\n\rx\n"));
  // Only the CR right before LF goes; an empty line is a line.
  EXPECT_EQ(Lines(reader), (std::vector<std::string>{"F 145000000", "", "\rx"}));
}

// A line of exactly kLongestCommandLine characters is accepted whole.
TEST(LineReaderTest, ALineLongerThanTheBoundIsRefused) {
  LineReader fits;
  EXPECT_TRUE(fits.Feed(std::string(kLongestCommandLine, 'f')));
  EXPECT_TRUE(fits.Feed("\n"));
  EXPECT_EQ(Lines(fits).at(0).size(), kLongestCommandLine);

  // After the first line, "F" begins a new one, and kLongestCommandLine more characters make it
  // one over the bound, so that Feed is refused.
  LineReader too_long;
  EXPECT_TRUE(too_long.Feed(std::string(kLongestCommandLine - 1, 'f') + "\nF"));
  EXPECT_FALSE(too_long.Feed(std::string(kLongestCommandLine, '1')));
}

TEST(LineReaderTest, InputPilingUpUnreadIsRefused) {
  LineReader reader;
  std::string lines;
  while (lines.size() < kMostUnreadInput) lines += "f\n";
  EXPECT_TRUE(reader.Feed(lines));
  EXPECT_FALSE(reader.Feed("f\n"));
}

// What one line holds, command by command.
struct Parsed {
  Action action;
  // Whether a punctuation prefix turned on the extended answer form.
  bool extended;
  // '\n' unless a prefix other than '+' names another separator, as ';' and '|' do below.
  char separator;
  std::string vfo;
  std::vector<std::string> arguments;
  // Mirrors arguments_missing: set when the command takes more arguments than the line gave.
  bool missing;
};

// NextCommand advances at through the line and comes back empty when no command is left, so each
// command of the line is collected in order.
std::vector<Parsed> Parse(const std::string& line) {
  std::vector<Parsed> all;
  std::size_t at = 0;
  while (auto c = NextCommand(line, at)) {
    all.push_back(
        Parsed{c->action, c->extended, c->separator, c->vfo, c->arguments, c->arguments_missing});
  }
  return all;
}

// Field-by-field equality and the printer below let EXPECT_EQ compare whole lists of commands and
// show them on failure.
bool operator==(const Parsed& a, const Parsed& b) {
  return a.action == b.action && a.extended == b.extended && a.separator == b.separator &&
         a.vfo == b.vfo && a.arguments == b.arguments && a.missing == b.missing;
}

std::ostream& operator<<(std::ostream& out, const Parsed& p) {
  out << "{action " << static_cast<int>(p.action) << (p.extended ? " extended '" : " '")
      << p.separator << "' vfo '" << p.vfo << "' args";
  for (const auto& a : p.arguments) out << " '" << a << "'";
  return out << (p.missing ? " missing}" : "}");
}

TEST(CommandReaderTest, FormsOfCommands) {
  using A = Action;
  struct Case {
    const char* line;
    std::vector<Parsed> commands;
  };
  for (const Case& c : {
           // The cases show a leading '+' giving the extended form with '\n', other prefixes
           // setting their own separator, several commands sharing one line, "VFOA" taken as a VFO
           // before F's frequency but as the argument of V, and '#' starting a comment to the end
           // of the line.
           Case{"f", {{A::kGetFreq, false, '\n', "", {}, false}}},
           Case{"\\get_freq", {{A::kGetFreq, false, '\n', "", {}, false}}},
           Case{"+f", {{A::kGetFreq, true, '\n', "", {}, false}}},
           Case{"+\\get_freq", {{A::kGetFreq, true, '\n', "", {}, false}}},
           Case{";m", {{A::kGetMode, true, ';', "", {}, false}}},
           Case{"|\\get_vfo", {{A::kGetVfo, true, '|', "", {}, false}}},
           Case{"F 145000000", {{A::kSetFreq, false, '\n', "", {"145000000"}, false}}},
           Case{"F  145000000.000000 ",
                {{A::kSetFreq, false, '\n', "", {"145000000.000000"}, false}}},
           Case{"F VFOA 145000000", {{A::kSetFreq, false, '\n', "VFOA", {"145000000"}, false}}},
           Case{"f currVFO", {{A::kGetFreq, false, '\n', "currVFO", {}, false}}},
           Case{"\\set_mode FM 15000", {{A::kSetMode, false, '\n', "", {"FM", "15000"}, false}}},
           Case{"M FM", {{A::kSetMode, false, '\n', "", {"FM"}, true}}},
           Case{"F", {{A::kSetFreq, false, '\n', "", {}, true}}},
           Case{"V VFOA", {{A::kSetVfo, false, '\n', "", {"VFOA"}, false}}},
           Case{"fmv",
                {{A::kGetFreq, false, '\n', "", {}, false},
                 {A::kGetMode, false, '\n', "", {}, false},
                 {A::kGetVfo, false, '\n', "", {}, false}}},
           Case{"+f +m +v",
                {{A::kGetFreq, true, '\n', "", {}, false},
                 {A::kGetMode, true, '\n', "", {}, false},
                 {A::kGetVfo, true, '\n', "", {}, false}}},
           Case{"F 145000000 f",
                {{A::kSetFreq, false, '\n', "", {"145000000"}, false},
                 {A::kGetFreq, false, '\n', "", {}, false}}},
           Case{"\x8B", {{A::kGetDcd, false, '\n', "", {}, false}}},
           Case{"t", {{A::kGetPtt, false, '\n', "", {}, false}}},
           Case{"\\get_dcd", {{A::kGetDcd, false, '\n', "", {}, false}}},
           Case{"\\get_powerstat", {{A::kGetPowerstat, false, '\n', "", {}, false}}},
           Case{"+\\chk_vfo", {{A::kChkVfo, true, '\n', "", {}, false}}},
           Case{"\\dump_state", {{A::kDumpState, false, '\n', "", {}, false}}},
           Case{"1", {{A::kDumpCaps, false, '\n', "", {}, false}}},
           Case{"\\set_vfo_opt 1", {{A::kSetVfoOpt, false, '\n', "", {"1"}, false}}},
           Case{"AOS", {{A::kSatellitePass, false, '\n', "", {}, false}}},
           Case{"LOS", {{A::kSatellitePass, false, '\n', "", {}, false}}},
           Case{"q", {{A::kQuit, false, '\n', "", {}, false}}},
           // Hamlib's commands the receiver lacks take their arguments along.
           Case{"L AF 0.5 f",
                {{A::kNotAvailable, false, '\n', "", {"AF", "0.5"}, false},
                 {A::kGetFreq, false, '\n', "", {}, false}}},
           Case{"b CQ CQ", {{A::kNotAvailable, false, '\n', "", {"CQ CQ"}, false}}},
           // Unknown: the rest of the line goes with it.
           Case{"\\nonsense f", {{A::kUnknown, false, '\n', "", {}, false}}},
           Case{"%", {}},
           Case{"   ", {}},
           Case{"# a comment f", {}},
           Case{"f # then a comment", {{A::kGetFreq, false, '\n', "", {}, false}}},
       }) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Parse(c.line), c.commands);
  }
}

// Answers to commands read from a line, with a result made up for each.
std::string AnswerTo(const std::string& line, int code, const std::vector<AnswerValue>& values) {
  // Only the first command of the line is answered; a line with none gives a placeholder that no
  // case expects.
  std::size_t at = 0;
  const auto command = NextCommand(line, at);
  return command ? Answer(*command, code, values) : "(no command)";
}

TEST(AnswersTest, DefaultAndExtendedForms) {
  struct Case {
    const char* line;
    int code;
    std::vector<AnswerValue> values;
    const char* answer;
  };
  const std::vector<AnswerValue> freq{{"Frequency", "145000000"}};
  const std::vector<AnswerValue> mode{{"Mode", "FM"}, {"Passband", "15000"}};
  for (const Case& c : {
           // Default form: a get prints its values one per line with no RPRT on success, a set
           // prints only RPRT; extended form repeats the command's long name and arguments and
           // ends with RPRT, except \chk_vfo; \dump_state prints its text only, and an unknown
           // command answers -11 even when 0 is passed.
           Case{"f", 0, freq, "145000000\n"},
           Case{"+f", 0, freq, "get_freq:\nFrequency: 145000000\nRPRT 0\n"},
           Case{"+\\get_freq", 0, freq, "get_freq:\nFrequency: 145000000\nRPRT 0\n"},
           Case{";f", 0, freq, "get_freq:;Frequency: 145000000;RPRT 0\n"},
           Case{"m", 0, mode, "FM\n15000\n"},
           Case{",m", 0, mode, "get_mode:,Mode: FM,Passband: 15000,RPRT 0\n"},
           Case{"f", -11, {}, "RPRT -11\n"},
           Case{"+f", -11, {}, "get_freq:\nRPRT -11\n"},
           Case{"F 145000000", 0, {}, "RPRT 0\n"},
           Case{"F 145000000", -9, {}, "RPRT -9\n"},
           Case{"+F 145000000", 0, {}, "set_freq: 145000000\nRPRT 0\n"},
           Case{"+M FM 0", -1, {}, "set_mode: FM 0\nRPRT -1\n"},
           Case{"\\chk_vfo", 0, {{"ChkVFO", "0"}}, "0\n"},
           Case{"+\\chk_vfo", 0, {{"ChkVFO", "0"}}, "ChkVFO: 0\n"},
           Case{"\\dump_state", 0, {{"", "0\n2\n"}}, "0\n2\n"},
           Case{"\\dump_caps", 0, {{"", "Can get VFO:\tY\n"}}, "Can get VFO:\tY\nRPRT 0\n"},
           Case{"+\\dump_caps",
                0,
                {{"", "Can get VFO:\tY\n"}},
                "dump_caps:\nCan get VFO:\tY\nRPRT 0\n"},
           Case{"\\nonsense", 0, {}, "RPRT -11\n"},
           Case{"AOS", 0, {}, "RPRT 0\n"},
       }) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(AnswerTo(c.line, c.code, c.values), c.answer);
  }
}

TEST(RigDescriptionTest, FrequencyArguments) {
  struct Case {
    const char* text;
    long long hz;  // -1: refused
  };
  for (const Case& c : {
           // Accepted texts lie from 25000000 to 1999999999 Hz and are rounded half up, so .5 adds
           // one hertz; 1999999999.6 rounds to 2000000000 and is refused, as are signs, hex, inf,
           // nan and empty text, while an exponent form is read.
           Case{"145500000", 145500000},
           Case{"145500000.000000", 145500000},
           Case{"145500000.4", 145500000},
           Case{"145500000.5", 145500001},
           Case{"1.455e8", 145500000},
           Case{"25000000", 25000000},
           Case{"1999999999", 1999999999},
           Case{"24999999", -1},
           Case{"2000000000", -1},
           Case{"1999999999.6", -1},
           Case{"-145500000", -1},
           Case{"+145500000", -1},
           Case{"145500000x", -1},
           Case{"0x8A8B6A0", -1},
           Case{"inf", -1},
           Case{"nan", -1},
           Case{"", -1},
       }) {
    SCOPED_TRACE(c.text);
    const auto hz = HertzArgument(c.text);
    // A refused text reads as -1, so one comparison covers both outcomes.
    EXPECT_EQ(hz ? static_cast<long long>(*hz) : -1, c.hz);
  }
}

TEST(RigDescriptionTest, FrequencyTextsAndHertz) {
  // Frequency text is four digits of MHz, a point and six digits of the rest; 25000000 Hz gives
  // 0025.000000.
  EXPECT_EQ(FrequencyTextOf(145500000), "0145.500000");
  EXPECT_EQ(FrequencyTextOf(25000000), "0025.000000");
  EXPECT_EQ(FrequencyTextOf(1999999999), "1999.999999");
  EXPECT_EQ(HertzOf("0145.010000"), 145010000u);
  EXPECT_EQ(HertzOf("1296.000001"), 1296000001u);
  // HertzOf also reads shorter text such as "145.5"; the blank-channel dashes and empty text give
  // no value.
  EXPECT_EQ(HertzOf("145.5"), 145500000u);
  EXPECT_FALSE(HertzOf("----.------"));
  EXPECT_FALSE(HertzOf(""));
}

TEST(RigDescriptionTest, ModesBothWays) {
  struct Case {
    const char* hamlib;
    const char* desk;  // null: no such mode here
    const char* read_back;
    long width;
  };
  for (const Case& c : {
           // Several names collapse onto one desk code and so read back as another: FMN as FM, LSB
           // and CW as USB; names are matched with case, so "am" is refused.
           Case{"AM", "1", "AM", 6000},
           Case{"WFM", "2", "WFM", 150000},
           Case{"FM", "3", "FM", 15000},
           Case{"FMN", "3", "FM", 15000},
           Case{"USB", "4", "USB", 2800},
           Case{"LSB", "4", "USB", 2800},
           Case{"CW", "4", "USB", 2800},
           Case{"CWR", nullptr, nullptr, 0},
           Case{"am", nullptr, nullptr, 0},
           Case{"PKTUSB", nullptr, nullptr, 0},
       }) {
    SCOPED_TRACE(c.hamlib);
    const auto desk = DeskModeOf(c.hamlib);
    ASSERT_EQ(desk.has_value(), c.desk != nullptr);
    if (!desk) continue;
    EXPECT_EQ(*desk, c.desk);
    const auto back = HamlibModeOf(*desk);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, c.read_back);
    EXPECT_EQ(back->passband_hz, c.width);
  }
  // The letter codes of the channel table, and the empty code shown as AM.
  EXPECT_EQ(HamlibModeOf("M")->name, "WFM");
  EXPECT_EQ(HamlibModeOf("")->name, "AM");
  // "?" and "-" have no Hamlib mode, so no answer can be built from them.
  EXPECT_FALSE(HamlibModeOf("?"));
  EXPECT_FALSE(HamlibModeOf("-"));
}

TEST(RigDescriptionTest, PassbandArguments) {
  // Only whole numbers from -1 up are accepted; units, fractions and -2 are refused.
  for (const char* good : {"0", "-1", "15000", "2400"}) EXPECT_TRUE(PassbandArgument(good)) << good;
  for (const char* bad : {"", "-2", "x", "15k", "1.5"}) EXPECT_FALSE(PassbandArgument(bad)) << bad;
}

// The state dump as Hamlib's network client reads it: line by line, each
// list to its end line, a range line with exactly seven fields.
TEST(RigDescriptionTest, StateDumpReadsAsHamlibsClientReadsIt) {
  std::istringstream in(DumpStateText());
  std::string line;
  // Each call reads one line and fails the test if the dump ends early.
  auto next = [&] {
    EXPECT_TRUE(std::getline(in, line));
    return line;
  };
  EXPECT_EQ(next(), "0");  // protocol version
  next();                  // model
  next();                  // ITU region
  auto fields = [](const std::string& l) {
    std::istringstream words(l);
    std::vector<std::string> all;
    for (std::string w; words >> w;) all.push_back(w);
    return all;
  };
  // Receive ranges: one, 25 MHz to just under 2 GHz.
  auto range = fields(next());
  ASSERT_EQ(range.size(), 7u);
  EXPECT_EQ(std::stod(range[0]), 25e6);
  EXPECT_EQ(std::stod(range[1]), 1999999999.0);
  EXPECT_EQ(std::stoul(range[2], nullptr, 16), 0x6Fu);  // AM CW USB LSB FM WFM
  // An all-zero line ends the receive list.
  EXPECT_EQ(next(), "0 0 0 0 0 0 0");
  // No transmit range.
  EXPECT_EQ(next(), "0 0 0 0 0 0 0");
  for (const char* list : {"tuning steps", "filters"}) {
    SCOPED_TRACE(list);
    int entries = 0;
    // Each list runs to a "0 0" line, its entries have two fields, and the bound of 50 ends the
    // loop if that line never comes.
    while (next() != "0 0") {
      ASSERT_EQ(fields(line).size(), 2u) << line;
      ++entries;
      ASSERT_LT(entries, 50);
    }
    // An empty list fails: each must hold at least one entry.
    EXPECT_GT(entries, 0);
  }
  // Then six one-field lines and six lines reading as zero in hex; anything after them is more
  // than protocol 0 holds.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(fields(next()).size(), 1u);  // RIT .. attenuators
  for (int i = 0; i < 6; ++i) EXPECT_EQ(std::stoul(next(), nullptr, 16), 0u);
  EXPECT_FALSE(std::getline(in, line)) << "more than protocol 0 holds: " << line;
}

TEST(RigDescriptionTest, CapsDumpHasWhatCqrlogLooksFor) {
  // Checks lines a logging client reads from the caps dump, each with its tab and line feed; the
  // last one must end the text.
  const std::string caps = DumpCapsText();
  for (const char* key : {"Can get VFO:\tY\n", "Can set Power Stat:\tN\n", "Can send Morse:\tN\n",
                          "Can send Voice:\tN\n", "Can get power2mW:\tN\n"}) {
    EXPECT_NE(caps.find(key), std::string::npos) << key;
  }
  // The last line CQRLOG reads, and so the last one here.
  EXPECT_TRUE(caps.ends_with("Can get mW2power:\tN\n"));
}

TEST(ListenAddressTest, OptionValues) {
  struct Case {
    const char* text;
    const char* host;  // null: refused
    int port;
  };
  for (const Case& c : {
           Case{"", "127.0.0.1", 4532},
           Case{"4533", "127.0.0.1", 4533},
           Case{"0.0.0.0:4532", "0.0.0.0", 4532},
           Case{"localhost:1", "localhost", 1},
           Case{"[::1]:4532", "::1", 4532},
           Case{"[fe80::1]:65535", "fe80::1", 65535},
           Case{"0", nullptr, 0},
           Case{"65536", nullptr, 0},
           Case{"45x", nullptr, 0},
           Case{":4532", nullptr, 0},
           Case{"host:", nullptr, 0},
           Case{"::1:4532", nullptr, 0},
           Case{"[::1]", nullptr, 0},
           Case{"[::1]4532", nullptr, 0},
           Case{"[host]:4532", nullptr, 0},
           Case{"a b:4532", nullptr, 0},
           Case{"-4532", nullptr, 0},
       }) {
    SCOPED_TRACE(c.text);
    const auto address = ParseListenAddress(c.text);
    ASSERT_EQ(address.has_value(), c.host != nullptr);
    if (!address) continue;
    EXPECT_EQ(address->host, c.host);
    EXPECT_EQ(address->port, c.port);
  }
  // The text form puts brackets back around an IPv6 host.
  EXPECT_EQ(ListenAddressText({"::1", 4532}), "[::1]:4532");
  EXPECT_EQ(ListenAddressText({"127.0.0.1", 4532}), "127.0.0.1:4532");
}

}  // namespace
}  // namespace rcv::test
