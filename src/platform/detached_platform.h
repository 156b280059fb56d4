// The platform of a run that only reads and writes files (the list
// commands): no screen, keyboard, clock, serial or printer port is attached,
// and nothing the program asks of them reaches anything.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace rcv {

class DetachedPlatform final : public Platform {
 public:
  void ClearScreen() override {}
  void MoveCursor(int, int) override {}
  int CursorRow() const override { return 1; }
  int CursorColumn() const override { return 1; }
  void Write(std::string_view) override {}
  void NewLine() override {}
  void ShowCursor(bool) override {}

  std::string ReadKey() override { return {}; }
  double Now() const override { return 0; }
  // No key, byte or time will ever come: a wait here would never end.
  void Wait(double) override { throw std::logic_error("a wait with nothing attached"); }
  bool QuitRequested() const override { return false; }

  bool OpenSerial(int, long) override { return false; }
  std::string SerialFailure() const override { return "no serial port attached"; }
  std::string SerialFailurePort() const override { return ""; }
  void CloseSerial() override {}
  std::size_t ReadSerial(std::string&) override { return 0; }
  void WriteSerial(std::string_view) override {}

  std::uint16_t PrinterPortBase(int) override { return 0; }
  void PortOut(std::uint16_t, std::uint8_t) override {}
  std::uint8_t PortIn(std::uint16_t) override { return 0; }

  using Platform::RunCommand;
  int RunCommand(const std::string&, const std::string&, const std::function<void()>&) override {
    return 127;
  }
  bool CommandExists(const std::string&) const override { return false; }
  std::string Environment(const std::string&) const override { return {}; }
  StreamServer* Listen(const std::string&, int, std::string& reason) override {
    reason = "nothing attached";
    return nullptr;
  }
  std::string LocalDateTime() const override { return {}; }
  AppendResult AppendToFile(const std::string&, std::string_view, std::string& reason) override {
    reason = "nothing attached";
    return AppendResult::kFailed;
  }
};

}  // namespace rcv
