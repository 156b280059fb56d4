/*
 * Checks the port and speed settings, opens the port or records why not in PortFailure and
 * PortFailureName, then installs ReceiveHandler and ProcessReceived as hooks. The handler reads
 * into RxBuffer and parses. Reads and writes repeat while RepeatsTransfer accepts the error. The
 * flags InReceiveHandler and InProcessReceived keep the two paths from running inside each other.
 */
#include "link/serial_port.h"

#include <string>

#include "core/errors.h"
#include "core/program_state.h"
#include "link/reply_parsing.h"

namespace rcv {

namespace {

// The speed of a BaudRate text, or 0 when it is not a plain number.
long BaudValue(const std::string& text) {
  // Nine digits at most keeps the value below 10^9, within a 32-bit long; "1200" gives 1200, while
  // "" or "12a" gives 0.
  if (text.empty() || text.size() > 9) return 0;
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
  }
  return value;
}

// "300, 1200, ... or 19200".
std::string SpeedList() {
  std::string list;
  for (const long speed : kSerialSpeeds) {
    // The last speed in the table gets " or ", every earlier one a comma.
    if (!list.empty()) list += speed == std::end(kSerialSpeeds)[-1] ? " or " : ", ";
    list += std::to_string(speed);
  }
  return list;
}

// Opens the port, or says in PortFailure why it cannot be opened.
bool TryOpen(ProgramState& s) {
  const long baud = BaudValue(s.BaudRate);
  s.PortFailureName = "COM" + s.ComPort;
  if (s.ComPort != "1" && s.ComPort != "2") {
    s.PortFailure = "COM" + s.ComPort + ": no such port, only 1 and 2";
    return false;
  }
  if (!IsSerialSpeed(baud)) {
    s.PortFailure =
        "COM" + s.ComPort + ": no speed of " + s.BaudRate + " baud, only " + SpeedList();
    return false;
  }
  // ComPort is "1" or "2" by now, so this passes 1 or 2.
  if (!s.io.OpenSerial(s.ComPort[0] - '0', baud)) {
    s.PortFailure = s.io.SerialFailure();
    s.PortFailureName = s.io.SerialFailurePort();
    return false;
  }
  s.PortFailure.clear();
  s.PortFailureName.clear();
  return true;
}

}  // namespace

double ByteTime(const ProgramState& s) {
  const long baud = BaudValue(s.BaudRate);
  // At 9600 baud, 10/9600 is about 1.04 ms; a rate that is not a serial speed counts as 1200.
  return 10.0 / static_cast<double>(IsSerialSpeed(baud) ? baud : 1200);
}

bool OpenPort(ProgramState& s) {
  if (s.PortOpen) {
    s.ErrorHandlerInForce = false;
    ClosePort(s);
  }
  if (!TryOpen(s)) return false;
  s.PortOpen = true;
  InstallReceivePath(s);
  s.ErrorHandlerInForce = true;
  return true;
}

void InstallReceivePath(ProgramState& s) {
  s.ReceiveHook = ReceiveHandler;
  s.ParseHook = ProcessReceived;
}

void ReceiveHandler(ProgramState& s) {
  if (!s.PortOpen || s.InReceiveHandler || s.InProcessReceived) return;
  s.InReceiveHandler = true;
  try {
    for (;;) {
      try {
        // Stamped only when bytes came, so the quiet gaps measure real silence.
        if (s.io.ReadSerial(s.RxBuffer) > 0) s.LastReceiveTime = s.io.Now();
        break;
      } catch (const ProgramError& e) {
        if (!RepeatsTransfer(s, e.number)) throw;
      }
    }
    ProcessReceived(s);
  } catch (...) {
    // Cleared on any exception too, so later calls are not shut out.
    s.InReceiveHandler = false;
    throw;
  }
  s.InReceiveHandler = false;
}

void WritePort(ProgramState& s, std::string_view bytes) {
  for (;;) {
    try {
      s.io.WriteSerial(bytes);
      return;
    } catch (const ProgramError& e) {
      if (!RepeatsTransfer(s, e.number)) throw;
    }
  }
}

}  // namespace rcv
