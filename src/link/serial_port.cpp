#include "link/serial_port.h"

#include <string>

#include "core/errors.h"
#include "core/program_state.h"
#include "link/reply_parsing.h"

namespace rcv {

bool SupportedBaudRate(long baud) {
  switch (baud) {
    case 75:
    case 110:
    case 150:
    case 300:
    case 600:
    case 1200:
    case 1800:
    case 2400:
    case 4800:
    case 9600:
    case 19200: return true;
    default: return false;
  }
}

namespace {

// The speed of a BaudRate text, or 0 when it is not a plain number.
long BaudValue(const std::string& text) {
  if (text.empty() || text.size() > 9) return 0;
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Opens the port, or says in PortFailure why it cannot be opened.
bool TryOpen(ProgramState& s) {
  const long baud = BaudValue(s.BaudRate);
  if (s.ComPort != "1" && s.ComPort != "2") {
    s.PortFailure = "COM" + s.ComPort + ": no such port, only 1 and 2";
    return false;
  }
  if (!SupportedBaudRate(baud)) {
    s.PortFailure = "COM" + s.ComPort + ": no speed of " + s.BaudRate + " baud, 19200 at most";
    return false;
  }
  if (!s.io.OpenSerial(s.ComPort[0] - '0', baud)) {
    s.PortFailure = s.io.SerialFailure();
    return false;
  }
  s.PortFailure.clear();
  return true;
}

}  // namespace

double ByteTime(const ProgramState& s) {
  const long baud = BaudValue(s.BaudRate);
  return 10.0 / static_cast<double>(SupportedBaudRate(baud) ? baud : 1200);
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
        if (s.io.ReadSerial(s.RxBuffer) > 0) s.LastReceiveTime = s.io.Now();
        break;
      } catch (const ProgramError& e) {
        if (!RepeatsTransfer(s, e.number)) throw;
      }
    }
    ProcessReceived(s);
  } catch (...) {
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
