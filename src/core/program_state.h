// The one record of program-wide state.  Every operation of the program
// reads and writes its fields directly; field names follow the program's
// own vocabulary (Frequency, LowerLimit, ScanDelay, ...).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/lockouts.h"
#include "core/remote_control.h"
#include "platform/platform.h"

namespace rcv {

inline constexpr char kCivPreamble[] = "\xFE\xFE";
inline constexpr unsigned char kCivEnd = 0xFD;
// The IC-R7000's own CI-V address, unless the command line names another.
inline constexpr unsigned char kDefaultReceiverAddress = 0x08;
inline constexpr unsigned char kControllerAddress = 0xE0;
inline constexpr char kSettingsFileName[] = "RCVDESK.CFG";
inline constexpr char kNoFrequency[] = "----.------";

// The receiver's memory channels.
inline constexpr int kFirstChannel = 1;
inline constexpr int kLastChannel = 99;

// One memory channel as this program last wrote it, in fixed widths (Mode
// is one character).
inline constexpr int kChannelFreqWidth = 11;
inline constexpr int kChannelDescriptionWidth = 80;
struct ChannelRecord {
  std::string Freq = std::string(kChannelFreqWidth, ' ');
  std::string Mode = " ";
  std::string Description = std::string(kChannelDescriptionWidth, ' ');
};

// An entry is empty when Freq begins with a blank.
inline bool IsEmptyChannel(const ChannelRecord& record) {
  return record.Freq.empty() || record.Freq[0] == ' ';
}

// One field of the screen: label and prompt end at their first "~".
struct ScreenField {
  std::string Label;
  int Row = 0;  // 0: the field is not defined
  int Column = 0;
  std::string Prompt;
};

// How a scan paused on a signal goes on by itself: never (the user's SPACE),
// once the squelch has stayed closed for 2 or 5 s, or that for 2 s and in
// any case after 10 s on the signal.
enum class ResumeRule { kOff, kHang2, kHang5, kListen10 };

struct ProgramState {
  explicit ProgramState(Platform& platform) : io(platform) {}

  Platform& io;

  // Settings and tuning state (saved in the settings file).
  std::string ComPort = "1";
  std::string BaudRate = "1200";
  std::string LptNumber = "1";
  std::string DatabaseName = "RCVDESK.DB";
  std::string EditorName = "EDLIN";
  std::string Frequency = "0145.010000";
  std::string UpperLimit = "0148.000000";
  std::string LowerLimit = "0144.000000";
  std::string Increment = "0001.0";
  std::string Channel = "01";
  std::string Mode;  // empty until the receiver reports or a mode is set
  std::int32_t ScanDelay = 1;
  std::array<ChannelRecord, kLastChannel + 1> ChannelTable{};  // 0 unused

  // Receiver link state.
  bool PortOpen = false;
  unsigned char ReceiverAddress = kDefaultReceiverAddress;
  // The receive path, installed by the serial link (which stands above the
  // waits and the save that run it).  ReceiveHook reads what has come in
  // and acts on it; ParseHook acts on what has been read already.
  void (*ReceiveHook)(ProgramState&) = nullptr;
  void (*ParseHook)(ProgramState&) = nullptr;
  std::string RxBuffer;
  std::string FrameBuffer;
  std::string LastSentBody = "XXX";
  bool AckSeen = false;
  bool AnswerSeen = false;
  // Reports of frequency and mode taken from the receiver so far, and
  // whether it has refused a command (FA) since this was last cleared: how
  // a remote set learns what became of it.
  std::uint32_t FrequencyReports = 0;
  std::uint32_t ModeReports = 0;
  bool RefusalSeen = false;
  // When bytes last came in from the port (clock seconds), and whether the
  // receiver has been seen to acknowledge the frequency and mode frames (00,
  // 01) as some interfaces and later sets do (the IC-R7000 does not); both
  // keep a frame from being written over what the receiver is sending.
  double LastReceiveTime = -1e9;
  bool ReceiverAnswersTransceive = false;
  // The echo's place: bytes that come back until EchoPlaceEnd, or once the
  // echo has begun, are held against the frame written last; EchoMatched of
  // them matched it, and CollisionSeen tells that one did not.
  // BytesSinceWrite counts every byte received since that frame's write.
  double EchoPlaceEnd = -1e9;
  std::size_t EchoMatched = 0;
  bool CollisionSeen = false;
  std::size_t BytesSinceWrite = 0;
  // Commands in a row that the receiver left unanswered (counted up to the
  // notice), and whether row 17 says so.
  int UnansweredCommands = 0;
  bool SilenceNoticeShown = false;
  // A notice on row 17 that the next key takes away.
  bool KeyNoticeShown = false;
  // Why the serial port did not open, shown with the configuration screen
  // that follows; empty once it is open.
  std::string PortFailure;
  // The port (and device) PortFailure begins with: a long path is
  // shortened there, so that the reason after it shows.
  std::string PortFailureName;

  // Squelch detection.
  bool SquelchOpen = false;
  std::uint16_t SquelchDataPort = 0;
  std::uint16_t SquelchStatusPort = 0;

  // Screen and input.
  bool EscapePressed = false;
  std::array<ScreenField, 19> Fields{};            // numbered 1 to 18
  std::array<std::string, 21> IncrementPresets{};  // numbered 1 to 20
  int PresetCount = 0;

  // Another screen (the configuration screen) stands where the main
  // screen's values and marks go: they are not drawn until the main screen
  // is drawn again, with the values of then.
  bool MainScreenCovered = false;

  // Questions, edits and the editor that wait for the user now: a set from
  // a remote client is refused meanwhile.
  int PromptsOpen = 0;

  // The remote control (the network server), when one is installed.
  RemoteControl* Remote = nullptr;

  // Main loop.
  std::string LookaheadKey;
  // The last key (or remote set), or the last frequency the receiver
  // reported on its own: the identification follows one second later.  Far in the past at
  // first, so that it is due at once.
  double LastActivityTime = -1e9;

  // Scan mode, kept from one visit to the next during a run.
  std::string LastScanStop;

  // The log of seek stops failed once and is not tried again this run.
  bool SeekLogOff = false;

  // What seeks and scans pass by (RCVDESK.SKP), and why the file could not
  // be read at start-up ("" when it could, or was not there): a file that
  // could not be read is not written over either.
  LockOutList LockOuts;
  std::string LockOutFileProblem;
  // What stands on the screen for the lock-outs: the marks beside the
  // frequency and the channel.
  bool FrequencyLockMarkShown = false;
  bool ChannelLockMarkShown = false;

  // Scan mode's resume rule, kept for the whole run.
  ResumeRule Resume = ResumeRule::kOff;

  // Error handling: whether the program-wide handler is in force, and the
  // two guards that keep the receive handler from interleaving with reply
  // parsing.
  bool ErrorHandlerInForce = false;
  bool InReceiveHandler = false;
  bool InProcessReceived = false;

  // The settings file has been read: from here on a quit saves the state.
  // (A quit at the damaged-file message must not overwrite that file.)
  bool SettingsLoaded = false;
  // The last save of the settings failed (a fatal error then does not try
  // it again).
  bool SaveFailed = false;
  // Why the settings file could not be read at start-up ("Permission
  // denied"), "" when it was.  Such a file is never written over: the run
  // started from the defaults, and saving them would lose every setting in
  // it.
  std::string SettingsUnread;

  // What a fatal error wrote, for the terminal to show once it is restored.
  std::string LastWords;
};

}  // namespace rcv
