// A simulated ICOM IC-R7000 on a CI-V bus, driven by time given from
// outside: the tests feed it virtual time, r7000sim the real clock.
//
// Every byte the controller writes is echoed back unchanged (the CI-V bus
// hears itself); frames addressed to the receiver (`address`, 08 as on the
// IC-R7000) are acted on and answered to the sender's address from it.
//
// Commands understood (data in packed BCD where it is a number):
//   05      set frequency: five bytes, least significant first   -> FB / FA
//   06      set mode: 02 AM, 05 FM, 05 02 FMn, 05 00 SSB          -> FB / FA
//   00, 01  the same as 05 and 06, sent as transceive data: acted on and
//           not answered, as by the IC-R7000 (with `ack_transceive`,
//           answered FB / FA like 05 and 06, as by some interfaces)
//   03      read frequency -> 03 + five bytes, or 03 FF on a blank channel
//   04      read mode      -> 04 + mode [+ filter]
//   07      VFO mode (leave the memory channel)                   -> FB
//   08 [n]  select memory channel n (one byte, or two big-endian) and tune to
//           it; alone: tune to the selected channel                -> FB / FA
//   09      store frequency and mode in the selected channel      -> FB / FA
//   0B      clear the selected channel (the receiver is left on it, blank)
// Anything else addressed to the receiver is refused with FA.
//
// The line is one wire shared by both stations, each byte taking 10 bit
// times (`baud`). Bytes of the controller and of the receiver that overlap
// in time collide: both are lost, and what everyone hears in their place is
// one byte, the two ANDed (the wire is pulled low by either sender). The
// receiver does not listen before it sends, and neither does a UART.
//
// The controller sends the thousands-of-MHz digit as 0. Like the real set,
// the receiver then stays in its current gigahertz band: with the 1 GHz
// switch (`ghz_band`) on, 0296 MHz arriving tunes to 1296 MHz. A thousands
// digit of 1 is taken as sent. Frequencies from 25 to 1999.999999 MHz are
// accepted; the gap from 1000 to 1025 MHz of the real set is not modelled.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace r7000 {

// A carrier that opens the squelch while the receiver is tuned inside it:
// centre +- width/2, edges included.
struct Signal {
  double centre_mhz;
  double width_khz;
};

// Faults to inject.
struct Faults {
  bool no_echo = false;       // the bus gives nothing back (interface unplugged);
                              // the receiver hears nothing either
  bool corrupt_echo = false;  // the echo comes back with one byte changed (the
                              // byte before each FD); the receiver heard it right
  bool no_answers = false;    // echo only: the receiver is switched off and
                              // neither acts nor answers
  bool split_frames = false;  // everything comes back one byte at a time,
                              // kSplitGap seconds apart
  double answer_delay = 0.0;  // seconds between a command's end and its answer
  bool noise = false;         // kNoise before each answer and report
};

class Receiver {
 public:
  static constexpr double kNever = 1e300;
  static constexpr std::uint8_t kDefaultAddress = 0x08;
  static constexpr double kSplitGap = 0.02;
  // Noise that a parser must skip: no FD, and it does not end in FE.
  static constexpr std::string_view kNoise{"\x00\xFE\x7F", 3};

  Receiver();

  // Bytes from the controller at time `now` (seconds).
  void Input(std::string_view bytes, double now);
  // Bytes due for the controller by `now`, taken out.
  std::string Output(double now);
  // When the next output byte becomes due, or kNever.
  double NextDue() const;
  // Forgets everything scheduled and not yet taken (the line went away).
  void ClearOutput();

  // Controls at the set: send unsolicited 00 and 01 reports to `report_to`.
  // The state changes even when a fault keeps the report off the line.
  void TurnDial(std::uint64_t hz, double now);
  void SwitchMode(std::uint8_t mode, std::uint8_t filter, double now);
  // Noise bytes straight onto the line.
  void InjectBytes(std::string_view bytes, double now);

  // The squelch cable: the printer status byte for a data register value.
  // 7F while the squelch is closed; while it is open bit 6 follows data bit 0
  // (data 00 gives 3F, data 01 gives 7F).
  std::uint8_t PrinterStatus(std::uint8_t data) const;
  // The squelch cable on a serial port: the inputs (bit 0 CTS, 1 DSR, 2 DCD,
  // 3 RI) for the outputs (bit 0 DTR, 1 RTS).  While the squelch is open its
  // switch connects DTR to CTS; DSR stays on, as from a powered adapter.
  std::uint8_t ModemInputs(std::uint8_t outputs) const;
  // Open when frequency_hz lies within a signal.
  bool SquelchOpen() const;

  // State, open to tests.
  std::uint8_t address = kDefaultAddress;  // its CI-V address
  std::uint64_t frequency_hz = 145010000;
  std::uint8_t mode = 0x05;       // 02 AM, 05 FM, 05/02 FMn, 05/00 SSB
  std::uint8_t filter = 0x01;     // second mode byte; 0x01 means none reported
  int channel = 1;                // selected memory channel 0..99
  bool on_blank_channel = false;  // tuned to a blank channel: reports FF
  bool ghz_band = false;          // the 1 GHz switch on the front panel
  std::uint8_t report_to = 0x00;  // address of unsolicited reports
  struct Memory {
    bool blank = true;
    std::uint64_t hz = 0;
    std::uint8_t mode = 0x05;
    std::uint8_t filter = 0x01;
  };
  std::array<Memory, 100> memory{};
  std::vector<Signal> signals;
  Faults faults;
  double baud = 0.0;            // 0: no pacing; else 10 bit times per byte
  bool ack_transceive = false;  // answer 00 and 01 with FB / FA
  int collisions = 0;           // bytes lost to collisions on the line
  // For each frame the controller started after a collision: how long the
  // line stood idle from the end of the bytes that collided to that frame's
  // start (seconds), what others sent meanwhile not counted: the time the
  // collision cost the line.
  std::vector<double> idle_after_collision;
  std::vector<std::string> frames_heard;  // bodies of frames addressed to it, in order

 private:
  // Who put a byte on the line: the receiver, or the controller (its
  // byte coming back as the echo) or a noise source.
  enum class Source { kReceiver, kController, kNoise };
  struct Pending {
    double at;
    char byte;
    Source source;
  };
  double ByteTime() const { return baud > 0 ? 10.0 / baud : 0.0; }
  // Puts the receiver's own frame on the line at `at` or after what it is
  // still sending.
  void Send(std::string frame, double at);
  // Puts a byte on the line, ending at `at`; returns what is heard there,
  // which a byte of the other station overlapping it garbles.
  char Place(double at, char byte, Source source);
  void Hear(char byte, double at);
  void Act(const std::string& body, double now);
  // The answer to one command frame: command byte and data.
  std::string Answer(std::uint8_t command, std::string_view data);

  std::deque<Pending> out_;
  std::string partial_;             // controller bytes not yet ended by FD
  double line_free_ = 0;            // when the controller's last byte is through
  double echo_last_ = 0;            // when the last echo byte comes back
  double sender_free_ = 0;          // when the receiver's own transmitter is free
  double line_busy_until_ = 0;      // when the last byte placed on the line ends
  bool collision_pending_ = false;  // one since the controller's last frame
  // Since that collision: the line's idle stretches before the latest,
  // summed, and the latest (which a frame may have started inside).
  double idle_before_last_gap_ = 0;
  double last_gap_from_ = 0;
  double last_gap_to_ = 0;
};

}  // namespace r7000
