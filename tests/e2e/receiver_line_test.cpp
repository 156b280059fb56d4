// The simulator's side of the serial line, with a client of our own on
// COM1: what the receiver sends reaches the client whole, however long the
// client leaves it unread.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "desk.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

std::size_t Count(const std::string& text, const std::string& piece) {
  std::size_t count = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
    ++count;
  return count;
}

// Asks for the frequency many times before reading anything: the echoes and
// answers, some 170 kB, are more than a pseudo-terminal holds, so the
// simulator has to keep what does not fit until the client reads.
TEST(ReceiverLine, AnswersToAClientThatReadsLateAllArrive) {
  Desk desk;
  // The log to a file: the console is not read while the client writes.
  ASSERT_TRUE(desk.StartReceiver({"--log", "r7000sim.log"}));
  const int fd = open(desk.PathOf("COM1").c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  termios modes{};
  ASSERT_EQ(tcgetattr(fd, &modes), 0);
  cfmakeraw(&modes);
  ASSERT_EQ(tcsetattr(fd, TCSANOW, &modes), 0);

  constexpr int kAsks = 10000;
  const std::string ask = "\xFE\xFE\x08\xE0\x03\xFD";
  const std::string answer = "\xFE\xFE\xE0\x08\x03";  // then five BCD bytes and FD
  std::string asks;
  for (int i = 0; i < kAsks; ++i) asks += ask;
  for (std::string_view rest = asks; !rest.empty();) {
    const ssize_t n = write(fd, rest.data(), rest.size());
    ASSERT_GT(n, 0);
    rest.remove_prefix(static_cast<std::size_t>(n));
  }

  const std::size_t expected = kAsks * (ask.size() + answer.size() + 6);
  std::string heard;
  const auto deadline = Clock::now() + kPatience;
  while (heard.size() < expected && Clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    heard.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  EXPECT_EQ(heard.size(), expected);
  EXPECT_EQ(Count(heard, ask), static_cast<std::size_t>(kAsks));
  EXPECT_EQ(Count(heard, answer), static_cast<std::size_t>(kAsks));
}

}  // namespace
}  // namespace e2e
