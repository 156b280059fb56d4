#include "radio/memory_channels.h"

#include <string>

#include "core/events.h"
#include "core/lockouts.h"
#include "core/program_state.h"
#include "library/frequency_text.h"
#include "library/text_utils.h"
#include "link/civ_exchange.h"
#include "radio/seek.h"
#include "radio/seek_log.h"
#include "radio/tuning.h"
#include "screen/field_editing.h"
#include "screen/layout.h"
#include "screen/refresh.h"

namespace rcv {
namespace {

constexpr int kSelectChannel = 0x08;
constexpr int kMemoryWrite = 0x09;
constexpr int kClearChannel = 0x0B;
constexpr double kSelectTimeout = 1.0;
constexpr double kWriteTimeout = 1.5;
constexpr char kSessionDescription[] = "SESSION SET CHANNEL";

// The next channel up or down, wrapping 99 -> 1 and 1 -> 99.  From 00 (or
// any number outside 1..99) it lands inside the range.
int NextChannel(int n, bool up) {
  n += up ? 1 : -1;
  if (n > kLastChannel) n = kFirstChannel;
  if (n < kFirstChannel) n = kLastChannel;
  return n;
}

// The channel number typed by the user, or false after Esc.
bool EditChannel(ProgramState& s, std::string& channel) {
  channel = s.Channel;
  EditNumberField(s, channel, kChannelField);
  if (!s.EscapePressed) return true;
  ShowValue(s, s.Channel, kChannelField);  // not the digits typed and cancelled
  return false;
}

// Empty channels and those locked out are passed by.
bool Skipped(const ProgramState& s, int n) {
  return IsEmptyChannel(s.ChannelTable[static_cast<std::size_t>(n)]) ||
         ChannelLockedOut(s.LockOuts, n);
}

bool ChannelSeek(ProgramState& s, bool up, const ScanPacing& pacing) {
  for (;;) {
    const int start = ChannelNumber(s.Channel);
    int n = start;
    // A full circle from 1..99 takes 99 steps and ends on the start itself;
    // from 00 the start is never met again, so the same bound ends that
    // search too (on 99 going up, on 01 going down).
    for (int steps = 0; steps < kLastChannel; ++steps) {
      n = NextChannel(n, up);
      if (n == start || !Skipped(s, n)) break;
    }
    // Every pass selects a channel and waits for its echo and answers, so
    // the loop is paced by the receiver (and by 1 s answer time-outs when
    // it stays silent); it never spins.
    ChannelSet(s, ChannelText(n));
    if (pacing.dwell) ScanDwell(s);
    // A key, or a set from a remote client, ends the seek.
    if (!ReadKeyNoWait(s).empty() || RemoteSetWaiting(s)) return false;
    // With nothing else to select, a locked-out channel is selected again
    // and again, but never stopped on.
    if (s.SquelchOpen && !ChannelLockedOut(s.LockOuts, n)) {
      LogSeekStop(s);
      return true;
    }
  }
}

}  // namespace

void ChannelSet(ProgramState& s, const std::string& channel) {
  SendCommand(s, kSelectChannel, ChannelData(channel));
  WaitAnswer(s, kSelectTimeout);
  // The channel becomes current whether or not the receiver answered.
  s.Channel = channel;
  RefreshChannel(s);
  FreqRead(s);
  ModeRead(s);
}

void ChannelUp(ProgramState& s) {
  ChannelSet(s, ChannelText(NextChannel(ChannelNumber(s.Channel), true)));
}

void ChannelDown(ProgramState& s) {
  ChannelSet(s, ChannelText(NextChannel(ChannelNumber(s.Channel), false)));
}

void ChannelRead(ProgramState& s) {
  std::string channel;
  if (!EditChannel(s, channel)) return;
  ChannelSet(s, channel);
}

void ChannelWrite(ProgramState& s) {
  std::string channel;
  if (!EditChannel(s, channel)) return;
  // What is current now is what goes into the channel, also after a switch.
  const std::string frequency = s.Frequency;
  const std::string mode = s.Mode;
  if (channel != s.Channel) {
    ChannelSet(s, channel);
    SendFrequency(s, frequency);
    ModeSet(s, mode);
  }
  MemoryWrite(s);
  // Recorded whether or not the receiver confirmed the write.
  const int n = ChannelNumber(channel);
  if (n < 0 || n > kLastChannel) return;
  ChannelRecord& record = s.ChannelTable[static_cast<std::size_t>(n)];
  record.Freq = FixedWidth(frequency, kChannelFreqWidth);
  record.Mode = FixedWidth(mode, 1);
  record.Description = FixedWidth(kSessionDescription, kChannelDescriptionWidth);
}

void ClearChannel(ProgramState& s) {
  // The channel shown need not be the one the receiver is set to (the
  // identification names a channel without selecting it), so it is
  // selected first.  A number the receiver has no channel for clears
  // nothing: the clear would hit whatever channel it is set to.
  const std::string channel = s.Channel;
  const int n = ChannelNumber(channel);
  if (n < kFirstChannel || n > kLastChannel) return;
  ChannelSet(s, channel);
  SendCommand(s, kClearChannel, "");
  s.Frequency = kNoFrequency;
  RefreshFrequency(s);
  s.Mode = '-';  // one character (a literal trips a GCC 12 -Wrestrict false alarm)
  RefreshMode(s);
  // Gone from the receiver, so no longer identified and no longer saved.
  s.ChannelTable[static_cast<std::size_t>(n)].Freq = std::string(kChannelFreqWidth, ' ');
}

bool ChannelSeekUp(ProgramState& s, ScanPacing pacing) { return ChannelSeek(s, true, pacing); }

bool ChannelSeekDown(ProgramState& s, ScanPacing pacing) { return ChannelSeek(s, false, pacing); }

void MemoryWrite(ProgramState& s) {
  SendCommand(s, kMemoryWrite, "");
  WaitAnswer(s, kWriteTimeout);
}

}  // namespace rcv
