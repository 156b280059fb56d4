// The lock-out list: frequencies and memory channels that seeks and scans
// pass by, kept in RCVDESK.SKP beside the settings file.
//
// The file is plain text that a user may edit, one lock a line:
//   0145.500000 the beacon     a frequency, as its 11-character text
//   CH07                       a memory channel
// Anything after the first blank on a line is a comment.  Lines that are
// neither (notes, blank lines, anything unknown) are kept as they are, and
// so is each line's own end, LF or CR LF.
//
// Reading a list on its own (for a tool that only wants the channels):
//   std::string problem;
//   const LockOutList list = ReadLockOutFile(kLockOutFileName, problem);
//   const std::set<int> channels = LockedChannels(list);
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace rcv {

inline constexpr char kLockOutFileName[] = "RCVDESK.SKP";

// A signal is locked out when its centre lies this close to a locked
// frequency, either side, edges included.
inline constexpr std::int64_t kLockOutReachHz = 5000;

struct LockOutLine {
  enum class Kind { kOther, kFrequency, kChannel };
  std::string text;  // as in the file, without its line end
  std::string end;   // "\r\n", "\n", or "" on a last line that has none
  Kind kind = Kind::kOther;
  std::int64_t hz = 0;  // kFrequency: the frequency locked out
  int channel = 0;      // kChannel: the channel locked out, 1 to 99
};

struct LockOutList {
  std::vector<LockOutLine> lines;
};

// ---- The text of the file ----

LockOutList ParseLockOuts(std::string_view text);
// The list as the file holds it: an unchanged list gives back the text it
// was parsed from, byte for byte.
std::string FormatLockOuts(const LockOutList& list);

// A frequency in whole hertz: a FrequencyText ("0145.500000") or any
// decimal number of megahertz with up to four digits before the point and
// six after ("145.5").  Nothing for other texts ("----.------" among them).
std::optional<std::int64_t> FrequencyHz(std::string_view text);

// ---- What the list locks out ----

// Whether any line locks out anything.
bool HasLockOuts(const LockOutList& list);
// Whether a signal centred on `hz` is locked out.
bool FrequencyLockedOut(const LockOutList& list, std::int64_t hz);
// The same for a FrequencyText; a text that is no frequency is never locked.
bool FrequencyLockedOut(const LockOutList& list, std::string_view frequency);
bool ChannelLockedOut(const LockOutList& list, int channel);
// Every channel number locked out.
std::set<int> LockedChannels(const LockOutList& list);

// ---- Changes ----

// Adds a line locking out `frequency` (a FrequencyText).
void AddFrequencyLockOut(LockOutList& list, const std::string& frequency);
// Removes every frequency lock within reach of `hz`; true when there was one.
bool RemoveFrequencyLockOuts(LockOutList& list, std::int64_t hz);
// Adds a line "CHnn" (1 <= channel <= 99).
void AddChannelLockOut(LockOutList& list, int channel);
// Removes every line locking out `channel`; true when there was one.
bool RemoveChannelLockOuts(LockOutList& list, int channel);

// ---- The file ----

// The list in the file `path`.  A missing file is an empty list and no
// problem; a file that cannot be read (or is no regular file) gives an
// empty list and, in `problem`, the system's reason in code page 437.
LockOutList ReadLockOutFile(const std::string& path, std::string& problem);
// Replaces the file crash-safely, as the settings are saved (a link is
// followed, the file's permissions are kept).  Throws ProgramError.
void WriteLockOutFile(const std::string& path, const LockOutList& list);

}  // namespace rcv
