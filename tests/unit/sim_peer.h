// Puts the receiver simulator at the far end of the virtual serial line and
// behind the virtual printer port.
#pragma once

#include "receiver.h"
#include "virtual_platform.h"

namespace rcv::test {

class SimPeer : public SerialPeer {
 public:
  explicit SimPeer(r7000::Receiver& receiver) : rx_(receiver) {}
  void Receive(std::string_view bytes, double now) override { rx_.Input(bytes, now); }
  std::string Transmit(double now) override { return rx_.Output(now); }
  double NextDue() const override {
    const double t = rx_.NextDue();
    return t >= r7000::Receiver::kNever ? Platform::kNoDeadline : t;
  }

  // Joins the receiver to the platform's serial line and its first printer port.
  void Attach(VirtualPlatform& io) {
    io.peer = this;
    io.printer_status = [this](std::uint16_t, std::uint8_t data) {
      return rx_.PrinterStatus(data);
    };
  }

 private:
  r7000::Receiver& rx_;
};

}  // namespace rcv::test
