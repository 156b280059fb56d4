// A simulated ICOM IC-R7000 on a CI-V bus, driven by time given from
// outside: the tests feed it virtual time, r7000sim the real clock.
//
// Every byte the controller writes is echoed back unchanged (the CI-V bus
// hears itself); frames addressed to 08 are acted on and answered to E0.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace r7000 {

// A carrier that opens the squelch while the receiver is tuned inside it.
struct Signal {
  double centre_mhz;
  double width_khz;
};

// Faults to inject.
struct Faults {
  bool no_echo = false;        // the bus gives nothing back (interface unplugged)
  bool corrupt_echo = false;   // the echo comes back with one byte changed
  bool no_answers = false;     // echo only: the receiver is switched off
  bool split_frames = false;   // answers arrive one byte at a time
  double answer_delay = 0.0;   // seconds between a command's echo and its answer
  bool noise = false;          // a few noise bytes before each answer
};

class Receiver {
 public:
  static constexpr double kNever = 1e300;

  Receiver();

  // Bytes from the controller at time `now` (seconds).
  void Input(std::string_view bytes, double now);
  // Bytes due for the controller by `now`, taken out.
  std::string Output(double now);
  // When the next output byte becomes due, or kNever.
  double NextDue() const;

  // Controls at the set: send unsolicited 00 and 01 reports.
  void TurnDial(std::uint64_t hz, double now);
  void SwitchMode(std::uint8_t mode, std::uint8_t filter, double now);
  // Noise bytes straight onto the line.
  void InjectBytes(std::string_view bytes, double now);

  // The squelch cable: the printer status byte for a data register value.
  // A status bit follows data bit 0 only while the squelch is open.
  std::uint8_t PrinterStatus(std::uint8_t data) const;
  bool SquelchOpen() const;

  // State, open to tests.
  std::uint64_t frequency_hz = 145010000;
  std::uint8_t mode = 0x05;     // 02 AM, 05 FM, 05/02 FMn, 05/00 SSB
  std::uint8_t filter = 0x01;   // second mode byte; 0x01 means none reported
  int channel = 1;              // selected memory channel 0..99
  struct Memory {
    bool blank = true;
    std::uint64_t hz = 0;
    std::uint8_t mode = 0x05;
    std::uint8_t filter = 0x01;
  };
  std::array<Memory, 100> memory{};
  std::vector<Signal> signals;
  Faults faults;
  double baud = 0.0;                     // 0: no pacing; else 10 bit times per byte
  std::vector<std::string> frames_heard; // bodies of frames addressed to 08, in order

 private:
  void Schedule(std::string bytes, double at, bool split);
  void Act(const std::string& body, double now);
  struct Pending {
    double at;
    std::string bytes;
  };
  std::deque<Pending> out_;
  std::string partial_;  // controller bytes not yet ended by FD
};

}  // namespace r7000
