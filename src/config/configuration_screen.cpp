#include "config/configuration_screen.h"

#include <string>

#include "core/events.h"
#include "core/program_state.h"
#include "core/squelch.h"
#include "library/frequency_text.h"
#include "library/text_utils.h"
#include "library/unicode_text.h"
#include "link/serial_port.h"
#include "platform/keys.h"
#include "screen/field_editing.h"
#include "screen/layout.h"

namespace rcv {
namespace {

// A speed the port opens at, written exactly so (no blanks, no leading
// zeros).
bool AcceptedBaudRate(const std::string& value) {
  for (const long speed : kSerialSpeeds) {
    if (value == std::to_string(speed)) return true;
  }
  return false;
}

bool AcceptedLptNumber(const std::string& value) {
  const double n = NumericValue(value);
  return n == 1 || n == 2 || n == 3;
}

void HelpLine(ProgramState& s, int row, const std::string& text) {
  s.io.MoveCursor(row, 2);
  s.io.Write(PadRight(text, 78));
}

// A name longer than its field (from a hand-edited settings file) would
// run over the frame: shortened in the middle, it keeps the file's own name.
void ShowName(ProgramState& s, const std::string& name, int field) {
  ShowValue(s, ShortenMiddle(name, static_cast<std::size_t>(FieldWidth(s, field))), field);
}

void BuildScreen(ProgramState& s) {
  ClearWorkArea(s);
  for (int field : {kComPortField, kBaudRateField, kDatabaseField, kEditorField, kLptField}) {
    DrawField(s, field);
  }
  ShowValue(s, s.ComPort, kComPortField);
  ShowValue(s, s.BaudRate, kBaudRateField);
  ShowValue(s, s.LptNumber, kLptField);
  ShowName(s, s.DatabaseName, kDatabaseField);
  ShowName(s, s.EditorName, kEditorField);
  HelpLine(s, 19, CenterText("CONFIGURATION", 78));
  HelpLine(s, 20, "");
  HelpLine(
      s, 21,
      CenterText("<C>omport  <B>audrate  <L>ptnumber  <D>atabasename  <E>ditorname  e<X>it", 78));
  for (int row = 22; row <= 24; ++row) HelpLine(s, row, "");
  // Why the port did not open, while that holds (blank once it has).
  const std::size_t named =
      s.PortFailure.starts_with(s.PortFailureName) ? s.PortFailureName.size() : 0;
  HelpLine(
      s, kQuestionRow,
      CenterText(NameAndRest(s.PortFailure.substr(0, named), s.PortFailure.substr(named), 78), 78));
}

// While it lives, this screen stands over the main screen's values: what
// the receiver reports meanwhile is kept, not drawn over this screen.
class MainScreenCovered {
 public:
  explicit MainScreenCovered(ProgramState& s) : s_(s) { s_.MainScreenCovered = true; }
  ~MainScreenCovered() { s_.MainScreenCovered = false; }
  MainScreenCovered(const MainScreenCovered&) = delete;
  MainScreenCovered& operator=(const MainScreenCovered&) = delete;

 private:
  ProgramState& s_;
};

// The screen's keys, until it is left with the port open.
void RunScreen(ProgramState& s) {
  BuildScreen(s);
  for (;;) {
    std::string key = ReadKeyWaiting(s);
    if (key.size() != 1) continue;  // cursor, page and function keys
    const char c = UpperCaseLetter(key[0]);
    if (c == 'C') {
      // Only ports 1 and 2 open: a value of another layout (from a
      // hand-edited settings file) could never be typed right, so the edit
      // starts from "1"; Esc keeps the stored value all the same.
      std::string port = s.ComPort.size() == 1 ? s.ComPort : "1";
      EditNumberField(s, port, kComPortField);
      if (!s.EscapePressed) s.ComPort = port;
      // The port is opened anew even after Esc, with the value kept.  The
      // screen is built again, with the reason when it failed.
      OpenPort(s);
      BuildScreen(s);
    } else if (c == 'B') {
      do {
        EditTextField(s, s.BaudRate, kBaudRateField);
      } while (!AcceptedBaudRate(s.BaudRate));
      OpenPort(s);
      BuildScreen(s);
    } else if (c == 'L') {
      // A value without integer digits would be accepted by the editor
      // without a key, and the repetition below would never end.
      // (Assigned as one character: a literal trips GCC 12's -Wrestrict.)
      if (s.LptNumber.empty() || s.LptNumber[0] == '.') s.LptNumber.assign(1, '1');
      do {
        EditNumberField(s, s.LptNumber, kLptField);
      } while (!AcceptedLptNumber(s.LptNumber));
      LocateSquelchPort(s);
    } else if (c == 'D' || c == 'E') {
      std::string& name = c == 'D' ? s.DatabaseName : s.EditorName;
      const int field = c == 'D' ? kDatabaseField : kEditorField;
      const bool overruns = DisplayWidth(name) > FieldWidth(s, field);
      EditTextField(s, name, field);
      // The line editor wrote a longer name whole, over the frame.
      if (overruns) BuildScreen(s);
    } else if (c == 'X' || c == 27) {
      // Left only with the port open: until it opens, this screen stays.
      if (!s.PortOpen && !OpenPort(s)) {
        BuildScreen(s);
        continue;
      }
      return;
    }
  }
}

}  // namespace

void ConfigurationScreen(ProgramState& s) {
  // Remote sets are refused for as long as the screen is up, also while a
  // port is opened from it.
  PromptOpen prompt(s);
  {
    MainScreenCovered covered(s);
    RunScreen(s);
  }
  DrawMainScreen(s);
}

}  // namespace rcv
