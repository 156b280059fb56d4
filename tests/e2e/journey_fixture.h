// What every journey at the desk starts and ends with.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "desk.h"

namespace e2e {

// The lines of a CR LF text file.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

class JourneyFixture : public ::testing::Test {
 protected:
  // The receiver switched on, the program started, the main screen drawn.
  void SitDown(const std::vector<std::string>& receiver_options = {}) {
    ASSERT_TRUE(desk.StartReceiver(receiver_options));
    desk.Start();
    ASSERT_TRUE(desk.WaitForMainScreen());
  }

  // Esc, and the program ends well.
  void LeaveWithEsc() {
    desk.Press(Key::kEscape);
    ASSERT_TRUE(desk.WaitForExit());
    EXPECT_EQ(desk.ExitCode(), 0);
  }

  // Until the simulated receiver says it is tuned to `mhz`.
  bool WaitForReceiverAt(std::string_view mhz) {
    return desk.WaitForReceiverState("frequency " + std::string(mhz) + " ");
  }

  Desk desk;
};

}  // namespace e2e
