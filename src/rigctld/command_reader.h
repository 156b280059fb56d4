// Reading what a rigctld client sends: bytes into lines, lines into
// commands, the way Hamlib's rigctld reads them.  A command is one
// character ("f", "F 145000000") or a backslash and a long name
// ("\get_freq"); a leading "+", or another punctuation character that then
// separates the answer's lines, asks for the extended answer.  Several
// commands may share a line ("fmv"); "#" starts a comment.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rcv {

// The longest line a client may send; a longer one closes the client.
inline constexpr std::size_t kLongestCommandLine = 4096;
// The most a client may have sent ahead of the answers it waits for.
inline constexpr std::size_t kMostUnreadInput = 64 * 1024;

// Bytes from one client in, complete lines out.  A line ends at LF; a CR
// right before it is dropped.
class LineReader {
 public:
  // Takes bytes in; false when a line has grown past kLongestCommandLine
  // without its end, or more than kMostUnreadInput waits unread.
  bool Feed(std::string_view bytes);
  // The next complete line without its end, if one has arrived.
  std::optional<std::string> NextLine();

 private:
  std::string buffer_;
  std::size_t start_ = 0;  // where the unread part of buffer_ begins
};

// What a command does here.
enum class Action {
  kSetFreq,
  kGetFreq,
  kSetMode,
  kGetMode,
  kSetVfo,
  kGetVfo,
  kGetSplitVfo,
  kGetPtt,
  kGetDcd,
  kGetPowerstat,
  kGetLockMode,
  kChkVfo,
  kDumpState,
  kDumpCaps,
  kSetVfoOpt,
  kQuit,
  kSatellitePass,  // AOS and LOS, which gpredict sends
  kNotAvailable,   // a Hamlib command this receiver does not have
  kUnknown,        // no command of Hamlib's
};

// One entry of the command table.
struct CommandInfo {
  unsigned char code;   // the one-character form (a raw byte from 0x80); 0: none
  const char* name;     // the long form, without the backslash
  int arguments;        // how many words follow; -1: the rest of the line
  bool takes_vfo;       // a VFO name may come before the arguments
  bool answers_values;  // a get: its values are the answer, without RPRT 0
  Action action;
};

struct Command {
  const CommandInfo* info = nullptr;  // null for a command Hamlib does not know
  Action action = Action::kUnknown;
  bool extended = false;
  char separator = '\n';  // between the lines of an extended answer
  std::string vfo;        // a VFO name given before the arguments
  std::vector<std::string> arguments;
  bool arguments_missing = false;  // the line ended before all arguments
};

// The next command of `line` from `position`, which moves past it; nothing
// once only blanks (or a comment) remain.
std::optional<Command> NextCommand(std::string_view line, std::size_t& position);

// True for the VFO names Hamlib knows ("VFOA", "currVFO", "Main", ...).
bool IsVfoName(std::string_view word);

}  // namespace rcv
