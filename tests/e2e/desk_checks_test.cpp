// The desk's own checks at the end of a journey: a sanitizer report from
// either program, or a simulator that does not end well, fails the test
// whatever the journey itself checked.  Stand-ins for the two programs say
// what a faulty build would.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desk.h"

namespace e2e {
namespace {

// A stand-in receiver: says `says` on its console, serves COM1 (a plain
// file is enough for the desk), and on SIGTERM runs `at_end`.
std::vector<std::string> Receiver(const std::string& says, const std::string& at_end) {
  return {"/bin/sh", "-c",
          "trap '" + at_end + "' TERM; " + says + "; touch COM1; while :; do sleep 0.05; done",
          "r7000sim"};
}

// A stand-in program: writes `says` to its terminal and "ready" after it,
// then waits for SIGTERM and leaves with status 0.
std::vector<std::string> Program(const std::string& says) {
  return {"/bin/sh", "-c",
          "trap 'exit 0' TERM; " + says + "; echo ready; while :; do sleep 0.05; done"};
}

struct Case {
  const char* name;
  std::vector<std::string> desk;
  std::vector<std::string> receiver;
  std::vector<std::string> failure;  // what the one failure says; empty: no failure
};

TEST(DeskChecks, SanitizerReportsAndBadEndingsFailTheJourney) {
  const std::string quiet = "true";
  const Case cases[] = {
      {"both well", Program(quiet), Receiver(quiet, "exit 0"), {}},
      {"simulator's memory error",
       Program(quiet),
       Receiver("echo '==7==ERROR: AddressSanitizer: heap-use-after-free on address 0x6' >&2",
                "exit 0"),
       {"r7000sim's sanitizer reported:\n==7==ERROR: AddressSanitizer: heap-use-after-free"}},
      {"simulator's undefined behaviour",
       Program(quiet),
       Receiver("echo 'pty_line.cpp:40:7: runtime error: signed integer overflow' >&2", "exit 0"),
       {"r7000sim's sanitizer reported:\npty_line.cpp:40:7: runtime error"}},
      {"simulator's leak at its end",
       Program(quiet),
       Receiver(quiet, "echo \"==7==ERROR: LeakSanitizer: detected memory leaks\" >&2; exit 23"),
       {"r7000sim's sanitizer reported:\n==7==ERROR: LeakSanitizer: detected memory leaks",
        "r7000sim ended with code 23"}},
      {"simulator's bad ending",
       Program(quiet),
       Receiver(quiet, "exit 1"),
       {"r7000sim ended with code 1"}},
      {"program's undefined behaviour",
       Program("echo 'main_loop.cpp:9:3: runtime error: load of misaligned address'"),
       Receiver(quiet, "exit 0"),
       {"rcvdesk's sanitizer reported:\nmain_loop.cpp:9:3: runtime error"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::testing::TestPartResultArray failures;
    {
      ::testing::ScopedFakeTestPartResultReporter reporter(
          ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
      Desk desk(Programs{c.desk, c.receiver});
      if (desk.StartReceiver()) {
        desk.Start();
        desk.WaitForText("ready");
      }
    }
    if (c.failure.empty()) {
      EXPECT_EQ(failures.size(), 0)
          << (failures.size() > 0 ? failures.GetTestPartResult(0).message() : "");
      continue;
    }
    ASSERT_EQ(failures.size(), 1);
    const std::string message = failures.GetTestPartResult(0).message();
    for (const std::string& part : c.failure) {
      EXPECT_NE(message.find(part), std::string::npos) << part << "\nnot in:\n" << message;
    }
  }
}

// Keys count as read once the program has taken them off its terminal, not
// when they were sent.
TEST(DeskChecks, KeysCountAsReadOnlyOnceTheProgramReadsThem) {
  const auto program = [](const std::string& then) {
    return Programs{{"/bin/sh", "-c", "stty raw -echo; echo ready; exec " + then}, {}};
  };
  Desk asleep(program("sleep 60"));
  asleep.Start();
  ASSERT_TRUE(asleep.WaitForText("ready"));
  asleep.SendBytes("x");
  EXPECT_NONFATAL_FAILURE(asleep.WaitForKeysRead(Duration(300)), "rcvdesk reading its keys");

  Desk reading(program("cat >/dev/null"));
  reading.Start();
  ASSERT_TRUE(reading.WaitForText("ready"));
  reading.SendBytes("x");
  EXPECT_TRUE(reading.WaitForKeysRead());
}

}  // namespace
}  // namespace e2e
