#include "core/errors.h"

#include <cstring>
#include <map>

#include "core/events.h"
#include "core/program_state.h"
#include "core/settings_file.h"
#include "library/unicode_text.h"
#include "platform/files.h"

namespace rcv {

std::string ErrorMessage(int number) {
  static const std::map<int, std::string> kMessages = {
      {5, "Illegal function call"},
      {6, "Overflow"},
      {7, "Out of memory"},
      {9, "Subscript out of range"},
      {13, "Type mismatch"},
      {14, "Out of string space"},
      {24, "Device timeout"},
      {25, "Device fault"},
      {27, "Out of paper"},
      {52, "Bad file name or number"},
      {53, "File not found"},
      {54, "Bad file mode"},
      {55, "File already open"},
      {57, "Device I/O error"},
      {61, "Disk full"},
      {62, "Input past end of file"},
      {64, "Bad file name"},
      {67, "Too many files"},
      {68, "Device unavailable"},
      {69, "Communication-buffer overflow"},
      {70, "Permission denied"},
      {71, "Disk not ready"},
      {72, "Disk-media error"},
      {75, "Path/File access error"},
      {76, "Path not found"},
  };
  auto it = kMessages.find(number);
  return it != kMessages.end() ? it->second : "Unprintable error";
}

bool RepeatsTransfer(const ProgramState& s, int number) {
  return number == 57 && s.ErrorHandlerInForce;
}

namespace {

// The failed file's name as the file system spells it, as text.
std::string ShownName(const ProgramError& error) { return TextFromBytes(error.file); }

}  // namespace

std::string FailureReason(const ProgramError& error) {
  // The system's words (translated under some locales).
  return error.system_error != 0 ? SystemReason(error.system_error) : ErrorMessage(error.number);
}

namespace {

// Why a save of the settings failed: the file (the settings file unless the
// error names another) and the system's reason.
NotSaved SaveFailure(const ProgramError& error) {
  const std::string why = " not saved: " + FailureReason(error);
  return {error.file.empty() ? std::string(kSettingsFileName) : ShownName(error), why, why};
}

// The settings file could not be read at start-up: the run began from the
// defaults, and saving them over it would lose every setting it holds.
NotSaved KeptUnread(const ProgramState& s) {
  return {kSettingsFileName, " could not be read: not saved",
          " could not be read (" + s.SettingsUnread + "): not saved"};
}

}  // namespace

std::string SaveFailureText(const ProgramError& error) {
  const NotSaved failure = SaveFailure(error);
  return failure.name + failure.on_terminal;
}

std::optional<NotSaved> SaveSettingsForExit(ProgramState& s) {
  // Bytes still in the port reach Frequency and Mode before they are saved.
  RunReceiveHandler(s);
  if (!s.SettingsLoaded) return std::nullopt;
  if (!s.SettingsUnread.empty()) return KeptUnread(s);
  try {
    WriteSettings(s);
  } catch (const ProgramError& error) {
    return SaveFailure(error);
  }
  return std::nullopt;
}

namespace {

// An exception's text on one line of the report: control characters become
// spaces, and a long text is cut.
std::string FaultText(std::string_view fault) {
  constexpr int kLongest = 160;
  std::string text(CutToWidth(TextFromBytes(fault), kLongest));
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
  }
  return text;
}

}  // namespace

int FatalError(ProgramState& s, const ProgramError& error, std::string_view fault) {
  std::string saved;
  if (!s.SettingsUnread.empty()) {
    const NotSaved kept = KeptUnread(s);
    saved = kept.name + kept.on_terminal + '\n';
  } else if (s.SettingsLoaded && !s.SaveFailed) {
    try {
      WriteSettings(s);
    } catch (const ProgramError& e) {
      saved = SaveFailureText(e) + '\n';
    } catch (...) {
      saved = std::string(kSettingsFileName) + " not saved\n";
    }
  }
  std::string words;
  if (s.ErrorHandlerInForce) {
    words += "Program error #";
    words += NumberText(error.number);
    words += '\n';
  }
  if (!error.file.empty()) words += ShownName(error) + ": ";
  words += ErrorMessage(error.number);
  if (!fault.empty()) words += " (" + FaultText(fault) + ")";
  words += '\n';
  words += saved;
  s.io.WriteLines(words);
  s.LastWords = words;
  return 1;
}

void ClosePort(ProgramState& s) {
  if (!s.PortOpen) return;
  s.io.CloseSerial();
  s.PortOpen = false;
}

void EndProgram(ProgramState& s, int status, const std::string& last_words) {
  ClosePort(s);
  s.io.ClearScreen();
  s.io.ShowCursor(false);
  s.LastWords = last_words;
  throw ProgramEnd{status};
}

void OrderlyExit(ProgramState& s) {
  if (const auto why = SaveSettingsForExit(s))
    EndProgram(s, 1, why->name + why->on_terminal + '\n');
  EndProgram(s, 0);
}

}  // namespace rcv
