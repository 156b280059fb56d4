/*
 * Turns one client's byte stream into lines, and each line into commands, the way Hamlib's rigctld
 * reads them. LineReader keeps a single buffer with an offset to its unread part: Feed appends
 * bytes and checks the size bounds, and NextLine hands out complete lines and moves the offset on.
 * NextCommand is called again and again on the same line with one position that it moves forward.
 * Each call reads an optional extended-answer prefix, then the command (a one-character code, a
 * backslash and a long name, or AOS/LOS), then an optional VFO name and the command's arguments,
 * as set by the constant table.
 */
#include "rigctld/command_reader.h"

#include <array>

namespace rcv {
namespace {

// Hamlib 4.x's commands: the one-character code, the long name, the words
// that follow, whether a VFO name may come first, and whether the answer
// is values.  Those this receiver has carry their action; the others are
// read whole (so that their arguments are not taken for commands) and
// answered "not available".
constexpr Action kNa = Action::kNotAvailable;
// Both lookups scan this table in order and take the first match, so for the duplicated name
// "quit" the 'q' entry is found by name. Entries whose code is 0 can only be reached by their long
// name.
constexpr std::array kCommands{
    CommandInfo{'F', "set_freq", 1, true, false, Action::kSetFreq},
    CommandInfo{'f', "get_freq", 0, true, true, Action::kGetFreq},
    CommandInfo{'M', "set_mode", 2, true, false, Action::kSetMode},
    CommandInfo{'m', "get_mode", 0, true, true, Action::kGetMode},
    CommandInfo{'V', "set_vfo", 1, false, false, Action::kSetVfo},
    CommandInfo{'v', "get_vfo", 0, false, true, Action::kGetVfo},
    CommandInfo{'s', "get_split_vfo", 0, true, true, Action::kGetSplitVfo},
    CommandInfo{'t', "get_ptt", 0, true, true, Action::kGetPtt},
    CommandInfo{0x8B, "get_dcd", 0, true, true, Action::kGetDcd},
    CommandInfo{0x88, "get_powerstat", 0, false, true, Action::kGetPowerstat},
    CommandInfo{0xF0, "chk_vfo", 0, false, true, Action::kChkVfo},
    CommandInfo{0x8F, "dump_state", 0, false, true, Action::kDumpState},
    CommandInfo{'1', "dump_caps", 0, false, false, Action::kDumpCaps},
    CommandInfo{0xF2, "set_vfo_opt", 1, false, false, Action::kSetVfoOpt},
    CommandInfo{'q', "quit", 0, false, false, Action::kQuit},
    CommandInfo{'Q', "quit", 0, false, false, Action::kQuit},
    CommandInfo{'I', "set_split_freq", 1, true, false, kNa},
    CommandInfo{'i', "get_split_freq", 0, true, true, kNa},
    CommandInfo{'X', "set_split_mode", 2, true, false, kNa},
    CommandInfo{'x', "get_split_mode", 0, true, true, kNa},
    CommandInfo{'K', "set_split_freq_mode", 3, true, false, kNa},
    CommandInfo{'k', "get_split_freq_mode", 0, true, true, kNa},
    CommandInfo{'S', "set_split_vfo", 2, true, false, kNa},
    CommandInfo{'N', "set_ts", 1, true, false, kNa},
    CommandInfo{'n', "get_ts", 0, true, true, kNa},
    CommandInfo{'L', "set_level", 2, true, false, kNa},
    CommandInfo{'l', "get_level", 1, true, true, kNa},
    CommandInfo{'U', "set_func", 2, true, false, kNa},
    CommandInfo{'u', "get_func", 1, true, true, kNa},
    CommandInfo{'P', "set_parm", 2, false, false, kNa},
    CommandInfo{'p', "get_parm", 1, false, true, kNa},
    CommandInfo{'G', "vfo_op", 1, true, false, kNa},
    CommandInfo{'g', "scan", 2, true, false, kNa},
    CommandInfo{'A', "set_trn", 1, false, false, kNa},
    CommandInfo{'a', "get_trn", 0, false, true, kNa},
    CommandInfo{'R', "set_rptr_shift", 1, true, false, kNa},
    CommandInfo{'r', "get_rptr_shift", 0, true, true, kNa},
    CommandInfo{'O', "set_rptr_offs", 1, true, false, kNa},
    CommandInfo{'o', "get_rptr_offs", 0, true, true, kNa},
    CommandInfo{'C', "set_ctcss_tone", 1, true, false, kNa},
    CommandInfo{'c', "get_ctcss_tone", 0, true, true, kNa},
    CommandInfo{'D', "set_dcs_code", 1, true, false, kNa},
    CommandInfo{'d', "get_dcs_code", 0, true, true, kNa},
    CommandInfo{0x90, "set_ctcss_sql", 1, true, false, kNa},
    CommandInfo{0x91, "get_ctcss_sql", 0, true, true, kNa},
    CommandInfo{0x92, "set_dcs_sql", 1, true, false, kNa},
    CommandInfo{0x93, "get_dcs_sql", 0, true, true, kNa},
    CommandInfo{'T', "set_ptt", 1, true, false, kNa},
    CommandInfo{'E', "set_mem", 1, true, false, kNa},
    CommandInfo{'e', "get_mem", 0, true, true, kNa},
    CommandInfo{'H', "set_channel", 1, false, false, kNa},
    CommandInfo{'h', "get_channel", 2, false, true, kNa},
    CommandInfo{'B', "set_bank", 1, true, false, kNa},
    CommandInfo{'_', "get_info", 0, false, true, kNa},
    CommandInfo{'J', "set_rit", 1, true, false, kNa},
    CommandInfo{'j', "get_rit", 0, true, true, kNa},
    CommandInfo{'Z', "set_xit", 1, true, false, kNa},
    CommandInfo{'z', "get_xit", 0, true, true, kNa},
    CommandInfo{'Y', "set_ant", 2, true, false, kNa},
    CommandInfo{'y', "get_ant", 1, false, true, kNa},
    CommandInfo{0x87, "set_powerstat", 1, false, false, kNa},
    CommandInfo{0x89, "send_dtmf", 1, true, false, kNa},
    CommandInfo{0x8A, "recv_dtmf", 0, true, true, kNa},
    CommandInfo{'*', "reset", 1, true, false, kNa},
    CommandInfo{'w', "send_cmd", -1, false, true, kNa},
    CommandInfo{'W', "send_cmd_rx", 2, false, true, kNa},
    CommandInfo{'b', "send_morse", -1, false, false, kNa},
    CommandInfo{0xBB, "stop_morse", 0, true, false, kNa},
    CommandInfo{0xBC, "wait_morse", 0, true, false, kNa},
    CommandInfo{0x94, "send_voice_mem", 1, true, false, kNa},
    CommandInfo{0x8D, "set_twiddle", 1, false, false, kNa},
    CommandInfo{0x8E, "get_twiddle", 0, false, true, kNa},
    CommandInfo{0x97, "uplink", 1, false, false, kNa},
    CommandInfo{0x95, "set_cache", 1, false, false, kNa},
    CommandInfo{0x96, "get_cache", 0, false, true, kNa},
    CommandInfo{'2', "power2mW", 3, false, true, kNa},
    CommandInfo{'4', "mW2power", 3, false, true, kNa},
    CommandInfo{'3', "dump_conf", 0, false, false, kNa},
    CommandInfo{0xF3, "get_vfo_info", 1, false, true, kNa},
    CommandInfo{0, "get_rig_info", 0, false, true, kNa},
    CommandInfo{0, "get_vfo_list", 0, false, true, kNa},
    CommandInfo{0, "get_modes", 0, false, true, kNa},
    CommandInfo{0, "get_clock", 0, false, true, kNa},
    CommandInfo{0, "set_clock", 1, false, false, kNa},
    CommandInfo{0, "get_lock_mode", 0, false, true, Action::kGetLockMode},
    CommandInfo{0, "set_lock_mode", 1, false, false, kNa},
    CommandInfo{0, "client_version", 1, false, false, kNa},
    CommandInfo{0, "password", 1, false, false, kNa},
    CommandInfo{0, "halt", 0, false, false, kNa},
    CommandInfo{0, "pause", 1, false, false, kNa},
    CommandInfo{0, "send_raw", -1, false, true, kNa},
};

// The satellite-pass commands are words of their own, not Hamlib's.
constexpr CommandInfo kAos{0, "AOS", 0, false, false, Action::kSatellitePass};
// These two sit outside kCommands, so neither ByCode nor ByName finds them; only SatelliteWord
// does.
constexpr CommandInfo kLos{0, "LOS", 0, false, false, Action::kSatellitePass};

// Matched exactly and case-sensitively, so "vfoa" is not a VFO name and stays an argument.
constexpr std::array<std::string_view, 18> kVfoNames{
    "VFOA",  "VFOB", "VFOC", "currVFO", "VFO",  "MEM", "Main", "MainA", "MainB",
    "MainC", "Sub",  "SubA", "SubB",    "SubC", "TX",  "RX",   "None",  "Other"};

// LF is not blank here because lines are already split at LF before they reach these functions.
bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The ASCII punctuation characters that ask for an extended answer: all of
// them but those that begin something else.
bool SeparatorCharacter(char c) {
  // These are the four ranges of printable ASCII punctuation, from '!' to '/', from ':' to '@',
  // from '[' to '`', and from '{' to '~'.
  const bool punctuation = (c >= '!' && c <= '/') || (c >= ':' && c <= '@') ||
                           (c >= '[' && c <= '`') || (c >= '{' && c <= '~');
  // '\\' begins a long name, '_' is get_info's one-character code and '#' begins a comment, so
  // none of them can act as a prefix.
  return punctuation && c != '\\' && c != '_' && c != '#' && c != '(' && c != ')';
}

void SkipBlanks(std::string_view line, std::size_t& at) {
  while (at < line.size() && Blank(line[at])) ++at;
}

// The next blank-separated word, or nothing at the end of the line.
std::optional<std::string_view> NextWord(std::string_view line, std::size_t& at) {
  // Leaves `at` just past the word. For example, "  VFOA 145" read from 0 gives "VFOA" and leaves
  // `at` at 6.
  SkipBlanks(line, at);
  if (at >= line.size()) return std::nullopt;
  const std::size_t start = at;
  while (at < line.size() && !Blank(line[at])) ++at;
  return line.substr(start, at - start);
}

const CommandInfo* ByCode(unsigned char code) {
  for (const CommandInfo& c : kCommands) {
    if (c.code == code) return &c;
  }
  return nullptr;
}

const CommandInfo* ByName(std::string_view name) {
  for (const CommandInfo& c : kCommands) {
    if (name == c.name) return &c;
  }
  return nullptr;
}

// "AOS" or "LOS" as a word of its own at `at` (just past its first letter).
const CommandInfo* SatelliteWord(char first, std::string_view line, std::size_t at) {
  // `at` never passes line.size() here, so substr just returns a shorter view near the end of the
  // line. For example, "A" followed by "X" gives "X", which does not match.
  if ((first != 'A' && first != 'L') || line.substr(at, 2) != "OS") return nullptr;
  // The word must end at a blank or at the end of the line, so "AOSf" is not split into AOS and f;
  // it falls through to ByCode('A').
  if (at + 2 < line.size() && !Blank(line[at + 2])) return nullptr;
  return first == 'A' ? &kAos : &kLos;
}

}  // namespace

bool LineReader::Feed(std::string_view bytes) {
  // The consumed prefix is dropped only once it is at least half the buffer, which keeps the cost
  // of the erase spread over many reads.
  if (start_ > 0 && start_ >= buffer_.size() / 2) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  buffer_.append(bytes);
  // This counts every unread byte, including complete lines that have not yet been taken.
  if (buffer_.size() - start_ > kMostUnreadInput) return false;
  // An LF found before start_ belongs to a line already read, so in that case the open line begins
  // at start_.
  const std::size_t last_end = buffer_.rfind('\n');
  const std::size_t open_from =
      last_end == std::string::npos || last_end < start_ ? start_ : last_end + 1;
  // Only the unfinished last line is checked. For example, with "f\nF 1" and start_ 0, the open
  // part starts at 2 and is 3 bytes long.
  return buffer_.size() - open_from <= kLongestCommandLine;
}

std::optional<std::string> LineReader::NextLine() {
  const std::size_t end = buffer_.find('\n', start_);
  if (end == std::string::npos) return std::nullopt;
  std::size_t stop = end;
  // The `stop > start_` check keeps an empty line from looking back before its own start. Only a
  // CR right before the LF is dropped; CRs elsewhere in the line stay.
  if (stop > start_ && buffer_[stop - 1] == '\r') --stop;
  std::string line = buffer_.substr(start_, stop - start_);
  start_ = end + 1;
  // Once everything is read, the buffer empties, so the next Feed starts again from offset 0.
  if (start_ == buffer_.size()) {
    buffer_.clear();
    start_ = 0;
  }
  return line;
}

bool IsVfoName(std::string_view word) {
  for (std::string_view name : kVfoNames) {
    if (word == name) return true;
  }
  return false;
}

std::optional<Command> NextCommand(std::string_view line, std::size_t& position) {
  // `position` is shared across calls on the same line; in "fmv", three calls return f, m and v in
  // turn.
  std::size_t& at = position;
  SkipBlanks(line, at);
  if (at >= line.size()) return std::nullopt;
  Command command;
  char c = line[at++];
  if (c == '+' || SeparatorCharacter(c)) {
    command.extended = true;
    // '+' asks for an extended answer separated by newlines; any other prefix separates the lines
    // with itself.
    command.separator = c == '+' ? '\n' : c;
    // A prefix that ends the line yields nothing, with `at` already at the end.
    if (at >= line.size()) return std::nullopt;
    c = line[at++];
  }
  // '#' ends the line even right after a prefix, and `at` moves to the end so that later calls
  // also yield nothing.
  if (c == '#') {
    at = line.size();
    return std::nullopt;
  }
  if (c == '\\') {
    const std::size_t start = at;
    while (at < line.size() && !Blank(line[at])) ++at;
    // The name runs to the next blank. A lone "\" looks up the empty name, which matches no entry.
    command.info = ByName(line.substr(start, at - start));
  } else if (const CommandInfo* word = SatelliteWord(c, line, at)) {
    at += 2;
    command.info = word;
  } else {
    command.info = ByCode(static_cast<unsigned char>(c));
  }
  if (!command.info) {
    // Its arguments are not known: the rest of the line goes with it.
    at = line.size();
    return command;
  }
  command.action = command.info->action;
  if (command.info->takes_vfo) {
    // The word is read through a copy of the position and consumed only when it is a VFO name. For
    // example, in "F VFOA 145000000" it is taken as the VFO, but in "F 145000000" the number stays
    // as the argument.
    std::size_t after = at;
    const auto word = NextWord(line, after);
    if (word && IsVfoName(*word)) {
      command.vfo = std::string(*word);
      at = after;
    }
  }
  if (command.info->arguments < 0) {
    SkipBlanks(line, at);
    // The rest of the line, with its inner blanks, becomes one argument.
    if (at < line.size()) command.arguments.emplace_back(line.substr(at));
    command.arguments_missing = command.arguments.empty();
    at = line.size();
    return command;
  }
  // Exactly the table's count of words is read; any further words are left for the next call and
  // read as commands. For example, "M FM 0" gives two arguments.
  for (int i = 0; i < command.info->arguments; ++i) {
    const auto word = NextWord(line, at);
    if (!word) {
      command.arguments_missing = true;
      break;
    }
    command.arguments.emplace_back(*word);
  }
  return command;
}

}  // namespace rcv
