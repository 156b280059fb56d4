#include "receiver.h"

namespace r7000 {

// Placeholder bodies, to be written.
Receiver::Receiver() = default;
void Receiver::Input(std::string_view, double) {}
std::string Receiver::Output(double) { return {}; }
double Receiver::NextDue() const { return kNever; }
void Receiver::TurnDial(std::uint64_t, double) {}
void Receiver::SwitchMode(std::uint8_t, std::uint8_t, double) {}
void Receiver::InjectBytes(std::string_view, double) {}
std::uint8_t Receiver::PrinterStatus(std::uint8_t) const { return 0x7F; }
bool Receiver::SquelchOpen() const { return false; }
void Receiver::Schedule(std::string, double, bool) {}
void Receiver::Act(const std::string&, double) {}

}  // namespace r7000
