// r7000sim's command-line options, its help text, and the names and numbers
// that both the options and the console commands take.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "receiver.h"

namespace r7000sim {

extern const char kUsage[];

struct ModeName {
  const char* name;
  std::uint8_t mode;
  std::uint8_t filter;
};
std::optional<ModeName> FindMode(const std::string& name);
std::string ModeText(std::uint8_t mode, std::uint8_t filter);

bool ParseNumber(const std::string& text, double& value);
std::uint64_t MHzToHz(double mhz);
std::string MHzText(std::uint64_t hz);
// "MHZ" or "MHZ:KHZ" (width 10 kHz when left out).
bool ParseSignal(const std::string& text, r7000::Signal& signal);
// Sets or clears one fault by name; answer-delay takes "=S" in `name` or
// its seconds in `delay`.
bool SetFault(r7000::Faults& f, std::string name, bool on, double delay = -1);

struct Options {
  std::string com = "COM1";
  std::string lpt = "LPT1";
  std::string modem_lines;  // the socket of COM1's modem lines; none when empty
  double mhz = 145.01;
  ModeName mode = {"fm", 0x05, 0x01};
  bool ghz = false;
  std::vector<r7000::Signal> signals;
  double baud = 0;
  bool ack_transceive = false;
  r7000::Faults faults;
  std::uint8_t address = r7000::Receiver::kDefaultAddress;
  std::uint8_t report_to = 0x00;
  double wander = 0;
  std::string log;
  bool quit_on_eof = false;
};

// Returns 0 to run, 1 for --help, -1 after a usage error (already reported).
int ParseOptions(int argc, char** argv, Options& o);

}  // namespace r7000sim
