// rcvdesk's arguments: what runs, what answers, and what is refused with
// one line.
#include "desk/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rcv {
namespace {

using Action = CommandLine::Action;

// One table row: the arguments after the program name, the action expected, the address (checked
// only when the action is kRun) and the complaint's first line without its "rcvdesk: " prefix
// (checked only when kRefused).
struct ArgumentsCase {
  std::vector<const char*> arguments;
  Action action;
  int address;            // when the program runs
  const char* complaint;  // its first line, when it is refused
};

// ParseCommandLine takes a whole argv, so "rcvdesk" is put first as argv[0]; {"--help"}, for
// example, becomes argc 2. The pointers are string literals, so argv.data() stays valid for the
// call.
CommandLine Parse(const std::vector<const char*>& arguments) {
  std::vector<const char*> argv = {"rcvdesk"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

// Quotes each argument for failure messages: {"--civ-address", "34"} gives " '--civ-address'
// '34'", and an empty argument shows as '' rather than vanishing.
std::string Shown(const std::vector<const char*>& arguments) {
  std::string text;
  for (const char* a : arguments) text += std::string(" '") + a + "'";
  return text;
}

TEST(CommandLineTest, ActionsAndAddresses) {
  const ArgumentsCase cases[] = {
      {{}, Action::kRun, 0x08, ""},
      {{"--civ-address=34"}, Action::kRun, 0x34, ""},
      {{"--civ-address", "34"}, Action::kRun, 0x34, ""},
      {{"--civ-address", "2a"}, Action::kRun, 0x2A, ""},
      {{"--civ-address=8"}, Action::kRun, 0x08, ""},
      {{"--civ-address=01"}, Action::kRun, 0x01, ""},
      {{"--civ-address=DF"}, Action::kRun, 0xDF, ""},
      {{"--civ-address=34", "--civ-address=4A"}, Action::kRun, 0x4A, ""},
      {{"--help"}, Action::kHelp, 0, ""},
      {{"--version"}, Action::kVersion, 0, ""},
      {{"--help", "--civ-address=34"}, Action::kRefused, 0, "--help takes no other arguments"},
      {{"--civ-address=34", "--version"},
       Action::kRefused,
       0,
       "--version takes no other arguments"},
      {{"-h"}, Action::kRefused, 0, "unknown option '-h'"},
      {{"34"}, Action::kRefused, 0, "unexpected argument '34'"},
      {{"--civ-addresses=34"}, Action::kRefused, 0, "unknown option '--civ-addresses=34'"},
      {{"--\x1b[2J"}, Action::kRefused, 0, "unknown option '--?[2J'"},
  };
  for (const ArgumentsCase& c : cases) {
    const CommandLine parsed = Parse(c.arguments);
    EXPECT_EQ(parsed.action, c.action) << Shown(c.arguments);
    // Refused and informational rows carry 0 as the address, which is never compared.
    if (c.action == Action::kRun) {
      EXPECT_EQ(parsed.receiver_address, c.address) << Shown(c.arguments);
    }
    if (c.action == Action::kRefused) {
      // What is not taken is named, then the usage follows.
      const std::size_t end = parsed.complaint.find('\n');
      EXPECT_EQ(parsed.complaint.substr(0, end), std::string("rcvdesk: ") + c.complaint);
      // The usage has to begin right after the first newline, at end + 1, not merely somewhere
      // later in the text.
      EXPECT_EQ(parsed.complaint.find("usage: rcvdesk", end), end + 1) << parsed.complaint;
    }
  }
}

// Anything but one hexadecimal byte from 01 to DF is refused with one line
// that names the value.
TEST(CommandLineTest, AddressesOutsideTheRangeAreRefused) {
  // Every one of these is refused by the range check itself: the value is not exactly two hex
  // digits, lies outside 01 to DF, or is missing or empty. The last row puts an escape sequence
  // into the value.
  const std::vector<std::vector<const char*>> cases = {
      {"--civ-address=00"},     {"--civ-address=E0"},  {"--civ-address=FF"}, {"--civ-address=100"},
      {"--civ-address=008"},    {"--civ-address=0x8"}, {"--civ-address=+8"}, {"--civ-address= 8"},
      {"--civ-address=g1"},     {"--civ-address="},    {"--civ-address"},    {"--civ-address", ""},
      {"--civ-address=\x1b[2J"}};
  for (const auto& arguments : cases) {
    const CommandLine parsed = Parse(arguments);
    EXPECT_EQ(parsed.action, Action::kRefused) << Shown(arguments);
    const std::string& line = parsed.complaint;
    EXPECT_EQ(line.rfind("rcvdesk: --civ-address", 0), 0u) << line;
    // The only newline is the last character, so an address complaint is a single line and no
    // usage follows it, unlike the unknown-option complaints above.
    EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
    // No escape byte from the argument may reach the terminal through the complaint.
    EXPECT_EQ(line.find('\x1b'), std::string::npos) << Shown(arguments);
    EXPECT_NE(line.find("01 to DF"), std::string::npos) << line;
  }
}

// --rigctld alone serves on the default address; with a value, where the
// value says; beside --civ-address in either order.
TEST(CommandLineTest, ServerAddresses) {
  // host is null for rows that must be refused, and then port and address are left unchecked.
  struct Case {
    std::vector<const char*> arguments;
    const char* host;  // null: refused with one line
    int port;
    int address;
  };
  for (const Case& c : {
           Case{{"--rigctld"}, "127.0.0.1", 4532, 0x08},
           Case{{"--rigctld=4533"}, "127.0.0.1", 4533, 0x08},
           Case{{"--rigctld=0.0.0.0:4532"}, "0.0.0.0", 4532, 0x08},
           Case{{"--rigctld=[::1]:4532"}, "::1", 4532, 0x08},
           Case{{"--civ-address=34", "--rigctld"}, "127.0.0.1", 4532, 0x34},
           Case{{"--rigctld=4533", "--civ-address", "4A"}, "127.0.0.1", 4533, 0x4A},
           Case{{"--rigctld="}, nullptr, 0, 0},
           Case{{"--rigctld=0"}, nullptr, 0, 0},
           Case{{"--rigctld=[::1]"}, nullptr, 0, 0},
           Case{{"--rigctld=a b:1"}, nullptr, 0, 0},
           Case{{"--rigctld=\x1b[2J:1"}, nullptr, 0, 0},
       }) {
    const CommandLine parsed = Parse(c.arguments);
    if (!c.host) {
      EXPECT_EQ(parsed.action, Action::kRefused) << Shown(c.arguments);
      const std::string& line = parsed.complaint;
      // Every refused row uses the "--rigctld=" form, so the complaint starts with the option and
      // its equals sign.
      EXPECT_EQ(line.rfind("rcvdesk: --rigctld=", 0), 0u) << line;
      EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
      EXPECT_EQ(line.find('\x1b'), std::string::npos) << Shown(c.arguments);
      continue;
    }
    // ASSERT rather than EXPECT, so a wrong action or a missing rigctld stops this case before
    // parsed.rigctld is dereferenced below.
    ASSERT_EQ(parsed.action, Action::kRun) << Shown(c.arguments);
    ASSERT_TRUE(parsed.rigctld) << Shown(c.arguments);
    EXPECT_EQ(parsed.rigctld->host, c.host);
    EXPECT_EQ(parsed.rigctld->port, c.port);
    EXPECT_EQ(parsed.receiver_address, c.address);
  }
  // Without the option nothing listens.
  EXPECT_FALSE(Parse({}).rigctld);
  // An address option on its own sets no server either.
  EXPECT_FALSE(Parse({"--civ-address=34"}).rigctld);
  // "--rigctld 4533": the port is no argument of the option.
  EXPECT_EQ(Parse({"--rigctld", "4533"}).action, Action::kRefused);
}

TEST(CommandLineTest, HelpNamesTheOptionAndKnownAddresses) {
  // Each listed text only has to appear somewhere in the help, as a substring, in any order.
  const std::string help = kHelpText;
  for (const char* text : {"--civ-address HEX", "IC-R7000 08", "IC-R7100 34", "--version",
                           "--rigctld[=[ADDRESS:]PORT]", "no authentication"}) {
    EXPECT_NE(help.find(text), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace rcv
