/*
 * Runs the simulator's text commands. Read collects standard input in text_ and passes each whole
 * line to Command, which dispatches on the first word and the word count, changes the receiver,
 * its faults or the line, then calls Deliver to pass on the output now due. Mute and hangup only
 * set deadlines: Tick ends them once the clock reaches them, and NextDue gives the earlier
 * deadline so the caller knows how long to wait.
 */
#include "console.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "options.h"

namespace r7000sim {

namespace {

constexpr char kCommands[] =
    "dial MHZ | mode am|fm|fmn|ssb | signal MHZ [KHZ] | signal clear | signal remove MHZ |\n"
    "fault NAME on|off | fault answer-delay S | fault clear | mute S | hangup S |\n"
    "inject HEX... | baud N | ghz on|off | status | help | quit";

}  // namespace

bool Console::Read() {
  char buf[1024];
  const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
  // Nothing ready, or a read cut short by a signal, is not end of input, so the caller keeps
  // polling.
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
  // At end of input or on a read error, a last line without a line feed still runs.
  if (n <= 0) {
    if (!text_.empty()) Command(text_);
    text_.clear();
    return false;
  }
  text_.append(buf, static_cast<std::size_t>(n));
  std::size_t nl;
  // One read may hold several lines, or only part of one; each whole line is removed before it
  // runs, and any tail waits in text_.
  while ((nl = text_.find('\n')) != std::string::npos) {
    std::string line = text_.substr(0, nl);
    text_.erase(0, nl + 1);
    Command(line);
  }
  return true;
}

void Console::Reply(const std::string& text) {
  std::fputs((text + "\n").c_str(), stdout);
  std::fflush(stdout);
}

void Console::Command(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string word; in >> word;) w.push_back(word);
  // Blank lines and lines whose first word starts with # are skipped without being logged.
  if (w.empty() || w[0][0] == '#') return;
  log_.Event("command: " + line);
  const double now = clock_.Now();
  double number = 0;
  const std::string& verb = w[0];
  if (verb == "quit" || verb == "exit") {
    quit_ = true;
  } else if (verb == "help") {
    Reply(kCommands);
  } else if (verb == "dial" && w.size() == 2 && ParseNumber(w[1], number) && number > 0 &&
             number < 10000) {
    rx_.TurnDial(MHzToHz(number), now);
  } else if (verb == "mode" && w.size() == 2 && FindMode(w[1])) {
    const ModeName m = *FindMode(w[1]);
    rx_.SwitchMode(m.mode, m.filter, now);
  } else if (verb == "signal" && w.size() == 2 && w[1] == "clear") {
    rx_.signals.clear();
  } else if (verb == "signal" && w.size() == 3 && w[1] == "remove" && ParseNumber(w[2], number)) {
    // Carriers match on their centre rounded to whole hertz, so every carrier at 145.010000 MHz
    // goes, however its centre was typed.
    std::erase_if(rx_.signals,
                  [&](const r7000::Signal& s) { return MHzToHz(s.centre_mhz) == MHzToHz(number); });
  } else if (verb == "signal" && (w.size() == 2 || w.size() == 3)) {
    r7000::Signal s{};
    // With a width, the words are joined as MHZ:KHZ so that the --signal parser serves both. The
    // early return on failure also skips Deliver.
    if (!ParseSignal(w.size() == 3 ? w[1] + ":" + w[2] : w[1], s)) return Reply("? " + line);
    rx_.signals.push_back(s);
  } else if (verb == "fault" && w.size() == 2 && w[1] == "clear") {
    // Clearing every fault also cancels a running mute, so Tick will not later restore the saved
    // no-echo state.
    rx_.faults = r7000::Faults{};
    mute_until_.reset();
  } else if (verb == "fault" && w.size() == 3 && w[1] == "answer-delay" &&
             ParseNumber(w[2], number) && number >= 0) {
    rx_.faults.answer_delay = number;
  } else if (verb == "fault" && w.size() == 3 && (w[2] == "on" || w[2] == "off")) {
    if (!SetFault(rx_.faults, w[1], w[2] == "on", 0.0)) return Reply("? unknown fault " + w[1]);
  } else if (verb == "mute" && w.size() == 2 && ParseNumber(w[1], number) && number >= 0) {
    // Only the first of overlapping mutes saves no-echo; a later mute would otherwise save the
    // forced true.
    if (!mute_until_) mute_saved_ = rx_.faults.no_echo;
    rx_.faults.no_echo = true;
    rx_.ClearOutput();
    mute_until_ = now + number;
  } else if (verb == "hangup" && w.size() == 2 && ParseNumber(w[1], number) && number >= 0) {
    rx_.ClearOutput();
    // Tick reopens the line at away_until_, and ends the simulator if it cannot.
    line_.Close();
    away_until_ = now + number;
  } else if (verb == "inject" && w.size() >= 2) {
    std::string bytes;
    for (std::size_t i = 1; i < w.size(); ++i) {
      char* end = nullptr;
      const long b = std::strtol(w[i].c_str(), &end, 16);
      // A single bad word rejects the whole command, and nothing is injected.
      if (*end || b < 0 || b > 0xFF) return Reply("? not a hexadecimal byte: " + w[i]);
      bytes += static_cast<char>(b);
    }
    rx_.InjectBytes(bytes, now);
  } else if (verb == "baud" && w.size() == 2 && ParseNumber(w[1], number) && number >= 0) {
    rx_.baud = number;
  } else if (verb == "ghz" && w.size() == 2 && (w[1] == "on" || w[1] == "off")) {
    rx_.ghz_band = w[1] == "on";
  } else if (verb == "status") {
    Status();
  } else {
    Reply("? " + line + "  (try: help)");
  }
  // Unknown commands also reach this, so output already due, such as a dial report, goes out at
  // once.
  Deliver();
}

void Console::Status() {
  char ch[8];
  std::snprintf(ch, sizeof ch, "%02d", rx_.channel);
  std::string text = "frequency " +
                     (rx_.on_blank_channel ? std::string("blank") : MHzText(rx_.frequency_hz)) +
                     " mode " + ModeText(rx_.mode, rx_.filter) + " channel " + ch + " squelch " +
                     (rx_.SquelchOpen() ? "open" : "closed") + " line " +
                     (line_.away()        ? "away"
                      : line_.connected() ? "open"
                                          : "idle") +
                     " ghz " + (rx_.ghz_band ? "on" : "off");
  Reply(text);
}

void Console::Tick(double now) {
  if (mute_until_ && now >= *mute_until_) {
    rx_.faults.no_echo = mute_saved_;
    mute_until_.reset();
    log_.Event("line back from mute");
  }
  if (away_until_ && now >= *away_until_) {
    away_until_.reset();
    if (line_.Open())
      log_.Event("line back: " + line_.com() + " -> " + line_.slave_name());
    else
      quit_ = true;
  }
}

double Console::NextDue() const {
  double next = r7000::Receiver::kNever;
  if (mute_until_) next = std::min(next, *mute_until_);
  if (away_until_) next = std::min(next, *away_until_);
  return next;
}

void Console::Deliver() { line_.Write(rx_.Output(clock_.Now())); }

}  // namespace r7000sim
