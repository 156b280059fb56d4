// The terminal side of the Linux platform: keys in, the cell grid out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "platform/cell_grid.h"

namespace rcv {

class Terminal {
 public:
  virtual ~Terminal() = default;
  // The descriptor that becomes readable when keys arrive.
  virtual int InputFd() const = 0;
  // Reads every key waiting and adds it to `keys` while they number fewer
  // than `limit`; the rest are dropped as they are read.  Ctrl-C sets
  // `quit` instead.
  virtual void ReadKeys(std::deque<std::string>& keys, std::size_t limit, bool& quit) = 0;
  // Brings the terminal up to date with `grid`; does nothing when nothing
  // has changed.
  virtual void Update(CellGrid& grid) = 0;
  // Follows a change of the terminal's size.
  virtual void Resized() = 0;
  // The terminal is smaller than the screen: a request to enlarge it shows
  // instead, and keys are held until the screen is back.
  virtual bool TooSmall() const = 0;
  // Hands the terminal to another program, and takes it back (also after
  // the process was stopped and continued).
  virtual void Suspend() = 0;
  virtual void Resume() = 0;
};

// Takes over the terminal on standard input and output with curses;
// nullptr when that is not possible.  The locale must be set before.
std::unique_ptr<Terminal> OpenCursesTerminal();

// --- Key translation, from what curses delivers. ---
// A function or cursor key code (KEY_UP, ...): a zero byte and the PC scan
// code, "\r" for Enter, "\b" for Backspace, "" for a key the PC lacks.
std::string KeyFromCode(int code);
// A typed character: itself up to 127 (CR and LF as "\r", DEL as "\b"),
// any other as its UTF-8; "" for one that is no text (a C1 control).
std::string KeyFromCharacter(char32_t c);

// The key that an escape sequence nobody knows (Alt+letter, F11 on some
// terminals, Shift+arrows, ...) becomes: an extended key that no table of
// the program acts on.
inline constexpr char kUnknownScanCode = 0;

// One read from curses: a key code (KEY_UP, ...), a typed character, or
// nothing waiting.
struct KeyInput {
  enum Kind { kNone, kCode, kCharacter } kind = kNone;
  std::uint32_t value = 0;
};

// Reads the rest of the sequence an Esc begins.  `next(wait)` gives the
// next input: with `wait` false only what is already there, with `wait`
// true up to the Esc delay.  `put_back` returns an input that belongs to no
// sequence.  True when more followed the Esc at once: all of it is read and
// it is one unknown extended key.  False for a lone Esc.
bool ReadEscapeSequence(const std::function<KeyInput(bool wait)>& next,
                        const std::function<void(KeyInput)>& put_back);

}  // namespace rcv
