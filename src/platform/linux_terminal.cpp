#include "platform/linux_terminal.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <langinfo.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <map>
#include <optional>
#include <vector>

#include "library/cp437_text.h"
#include "library/unicode_text.h"
#include "platform/keys.h"
#include "platform/utf8_keys.h"

namespace rcv {
namespace {

// --- Restoring the terminal on a fatal signal or exit.  The handlers reach
// only these plain variables and async-signal-safe calls. ---

volatile sig_atomic_t g_curses_active = 0;  // curses holds the terminal
termios g_shell_modes{};                    // the terminal as found
bool g_have_shell_modes = false;
char g_restore_sequence[256];  // attributes off, cursor on, keypad and screen back
std::size_t g_restore_length = 0;

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,   SIGABRT, SIGQUIT,
                                 SIGTRAP, SIGSYS,  SIGXCPU, SIGXFSZ,  SIGPIPE, SIGALRM,
                                 SIGUSR1, SIGUSR2, SIGPROF, SIGVTALRM};
constexpr std::size_t kFatalCount = std::size(kFatalSignals);
struct sigaction g_previous[kFatalCount];
bool g_installed[kFatalCount];

void RestoreTerminalNow() {
  if (!g_curses_active) return;
  g_curses_active = 0;
  if (g_restore_length > 0) {
    [[maybe_unused]] ssize_t w = write(STDOUT_FILENO, g_restore_sequence, g_restore_length);
  }
  if (g_have_shell_modes) tcsetattr(STDIN_FILENO, TCSANOW, &g_shell_modes);
}

void OnFatalSignal(int signal_number, siginfo_t* info, void*) {
  RestoreTerminalNow();
  for (std::size_t i = 0; i < kFatalCount; ++i) {
    if (kFatalSignals[i] == signal_number) sigaction(signal_number, &g_previous[i], nullptr);
  }
  // A fault of the processor happens again on return and then reaches the
  // previous handler; a signal that was sent is sent again.
  if (info == nullptr || info->si_code <= 0) raise(signal_number);
}

void InstallFatalHandlers() {
  struct sigaction action {};
  action.sa_sigaction = OnFatalSignal;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < kFatalCount; ++i) {
    struct sigaction old {};
    sigaction(kFatalSignals[i], nullptr, &old);
    g_installed[i] = old.sa_handler != SIG_IGN;
    if (g_installed[i]) sigaction(kFatalSignals[i], &action, &g_previous[i]);
  }
}

void RemoveFatalHandlers() {
  for (std::size_t i = 0; i < kFatalCount; ++i) {
    if (g_installed[i]) sigaction(kFatalSignals[i], &g_previous[i], nullptr);
    g_installed[i] = false;
  }
}

void RestoreAtExit() {
  if (g_curses_active) {
    endwin();
    g_curses_active = 0;
  }
}

void AppendCapability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return;
  const std::size_t n = std::strlen(value);
  if (g_restore_length + n > sizeof g_restore_sequence) return;
  std::memcpy(g_restore_sequence + g_restore_length, value, n);
  g_restore_length += n;
}

// Plain characters for the glyphs a terminal without Unicode cannot show.
wchar_t AsciiGlyph(unsigned char b) {
  if (b >= 0x20 && b < 0x7F) return b;
  switch (b) {
    case 0x18:
    case 0x1E: return '^';
    case 0x19:
    case 0x1F: return 'v';
    case 0x1A:
    case 0x10: return '>';
    case 0x1B:
    case 0x11: return '<';
    case 0xB3:
    case 0xBA: return '|';
    case 0xC4: return '-';
    case 0xCD: return '=';
    case 0xB0:
    case 0xB1:
    case 0xB2:
    case 0xDB:
    case 0xDC:
    case 0xDD:
    case 0xDE:
    case 0xDF: return '#';
    case 0x00:
    case 0xFF: return ' ';
    default: break;
  }
  if (b >= 0xB4 && b <= 0xDA) return '+';
  const char32_t u = Cp437ToUnicode(b);
  return u < 0x7F ? static_cast<wchar_t>(u) : '?';
}

std::string Extended(int scan_code) { return std::string{'\0', static_cast<char>(scan_code)}; }

constexpr int kEscDelayMs = 50;

// The next input from curses, byte by byte as the keys are read;
// `wait` allows the Esc delay for it.
KeyInput NextInput(bool wait) {
  if (wait) wtimeout(stdscr, kEscDelayMs);
  const int c = wgetch(stdscr);
  if (wait) nodelay(stdscr, TRUE);
  if (c == ERR) return {};
  return {c >= KEY_MIN ? KeyInput::kCode : KeyInput::kCharacter, static_cast<std::uint32_t>(c)};
}

void PutBack(KeyInput input) {
  if (input.kind != KeyInput::kNone) ungetch(static_cast<int>(input.value));
}

bool IsCharacter(KeyInput input, std::uint32_t low, std::uint32_t high) {
  return input.kind == KeyInput::kCharacter && input.value >= low && input.value <= high;
}

// The parameters and the final byte of a control sequence (ESC [ ... or
// ESC O ...).  The Linux console's ESC [ [ A also ends here.
void ReadControlSequence(const std::function<KeyInput(bool)>& next,
                         const std::function<void(KeyInput)>& put_back, bool console_form) {
  for (bool first = true;; first = false) {
    const KeyInput input = next(true);
    if (input.kind == KeyInput::kNone) return;
    if (first && console_form && IsCharacter(input, '[', '[')) {
      const KeyInput last = next(true);
      if (last.kind != KeyInput::kNone && !IsCharacter(last, 0x20, 0x7E)) put_back(last);
      return;
    }
    if (IsCharacter(input, 0x20, 0x3F)) continue;  // parameter and intermediate bytes
    if (!IsCharacter(input, 0x40, 0x7E)) put_back(input);
    return;
  }
}

class CursesTerminal final : public Terminal {
 public:
  explicit CursesTerminal(SCREEN* screen) : screen_(screen) {
    utf8_keys_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    for (int b = 255; b >= 0; --b) pc_glyphs_[Cp437ToUnicode(static_cast<unsigned char>(b))] = b;
  }

  ~CursesTerminal() override {
    if (g_curses_active) endwin();
    g_curses_active = 0;
    RemoveFatalHandlers();
    delscreen(screen_);
  }

  int InputFd() const override { return STDIN_FILENO; }

  void ReadKeys(std::deque<std::string>& keys, std::size_t limit, bool& quit) override {
    if (!g_curses_active) return;
    int c;
    while ((c = wgetch(stdscr)) != ERR) {
      std::string key;
      if (c >= KEY_MIN) {
        if (c == KEY_RESIZE) {
          Resized();
          continue;
        }
        key = KeyFromCode(c);
      } else if (c == 27 && ReadEscapeSequence(NextInput, PutBack)) {
        // Alt+letter and the like are not Esc: one key that does nothing.
        key = Extended(kUnknownScanCode);
      } else {
        const std::optional<char32_t> typed = TypedCharacter(static_cast<unsigned char>(c));
        if (!typed) continue;
        key = KeyFromCharacter(*typed);
      }
      if (key == "\x03") {
        quit = true;
      } else if (!key.empty() && keys.size() < limit) {
        keys.push_back(std::move(key));
      }
    }
  }

  bool TooSmall() const override {
    return g_curses_active && (LINES < CellGrid::kRows || COLS < CellGrid::kColumns);
  }

  void Update(CellGrid& grid) override {
    if (!g_curses_active) return;
    if (TooSmall()) {
      if (!too_small_ || repaint_) ShowEnlargeRequest();
      return;
    }
    unsigned dirty = grid.TakeDirtyRows();
    if (too_small_ || repaint_) {
      werase(stdscr);
      dirty = (1u << CellGrid::kRows) - 1;
      too_small_ = false;
      repaint_ = false;
    }
    bool changed = dirty != 0;
    for (int r = 1; r <= CellGrid::kRows; ++r) {
      if (dirty & (1u << (r - 1))) DrawRow(grid, r);
    }
    const int shown = grid.CursorVisible() ? 1 : 0;
    if (shown != cursor_shown_) {
      curs_set(shown);
      cursor_shown_ = shown;
      changed = true;
    }
    if (grid.CursorRow() != cursor_row_ || grid.CursorColumn() != cursor_column_) {
      cursor_row_ = grid.CursorRow();
      cursor_column_ = grid.CursorColumn();
      if (shown) changed = true;
    }
    if (!changed) return;
    // A hidden cursor stays wherever the last change left it: moving it
    // back would cost a cursor movement after every update for nothing.
    leaveok(stdscr, shown ? FALSE : TRUE);
    if (shown) wmove(stdscr, cursor_row_ - 1, cursor_column_ - 1);
    wnoutrefresh(stdscr);
    doupdate();
  }

  void Resized() override {
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
      resize_term(ws.ws_row, ws.ws_col);
    }
    // What the terminal shows after a resize is anybody's guess.
    clearok(curscr, TRUE);
    repaint_ = true;
  }

  void Suspend() override {
    if (!g_curses_active) return;
    def_prog_mode();
    endwin();
    g_curses_active = 0;
  }

  void Resume() override {
    reset_prog_mode();
    g_curses_active = 1;
    cursor_shown_ = -1;
    Resized();
  }

 private:
  // The character a byte from the keyboard completes.  Curses would put
  // UTF-8 together too, but loses a character whose bytes arrive in two
  // reads; in any other locale the locale decodes the bytes.
  std::optional<char32_t> TypedCharacter(unsigned char byte) {
    if (utf8_keys_) return utf8_.Take(byte);
    wchar_t wide = 0;
    const char narrow = static_cast<char>(byte);
    const std::size_t used = std::mbrtowc(&wide, &narrow, 1, &key_state_);
    if (used == static_cast<std::size_t>(-2)) return std::nullopt;  // more bytes to come
    if (used == static_cast<std::size_t>(-1)) {
      key_state_ = std::mbstate_t{};
      return std::nullopt;
    }
    return static_cast<char32_t>(wide);
  }

  // Whether the terminal shows `c` in `width` columns, as the grid has it:
  // the locale can write it and gives it that width.
  static bool Showable(char32_t c, int width) {
    const auto wide = static_cast<wchar_t>(c);
    if (wcwidth(wide) != width) return false;
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    return std::wcrtomb(bytes, wide, &state) != static_cast<std::size_t>(-1);
  }

  // What stands for a character the terminal cannot show: a plain glyph for
  // the frames and arrows, '?' for anything else.
  wchar_t StandIn(char32_t c) const {
    const auto found = pc_glyphs_.find(c);
    return found != pc_glyphs_.end() ? AsciiGlyph(found->second) : L'?';
  }

  static void Append(std::vector<cchar_t>& cells, const wchar_t* text) {
    cchar_t cell{};
    setcchar(&cell, text, A_NORMAL, 0, nullptr);
    cells.push_back(cell);
  }

  void AppendCell(std::vector<cchar_t>& cells, const CellGrid::Cell& cell) const {
    const Character base = CharacterAt(cell.text, 0);
    if (!Showable(base.c, cell.width)) {
      const wchar_t stand_in[2] = {cell.width == 1 ? StandIn(base.c) : L'?', L'\0'};
      Append(cells, stand_in);
      if (cell.width == 2) Append(cells, L" ");
      return;
    }
    // The character and the marks on it that the terminal can show.
    wchar_t text[CCHARW_MAX + 1] = {static_cast<wchar_t>(base.c)};
    std::size_t n = 1;
    for (std::size_t at = base.length; at < cell.text.size() && n < CCHARW_MAX;) {
      const Character mark = CharacterAt(cell.text, at);
      at += mark.length;
      if (Showable(mark.c, 0)) text[n++] = static_cast<wchar_t>(mark.c);
    }
    text[n] = L'\0';
    cchar_t shown{};
    if (setcchar(&shown, text, A_NORMAL, 0, nullptr) != OK) {
      text[1] = L'\0';
      setcchar(&shown, text, A_NORMAL, 0, nullptr);
    }
    cells.push_back(shown);
  }

  void DrawRow(const CellGrid& grid, int row) {
    std::vector<cchar_t> cells;
    cells.reserve(CellGrid::kColumns);
    for (int c = 1; c <= CellGrid::kColumns; ++c) {
      const CellGrid::Cell& cell = grid.At(row, c);
      if (cell.width == 0) continue;  // the right half of the wide character before it
      AppendCell(cells, cell);
    }
    // Placing whole cells never wraps or scrolls, also in the last cell.
    mvwadd_wchnstr(stdscr, row - 1, 0, cells.data(), static_cast<int>(cells.size()));
  }

  void ShowEnlargeRequest() {
    too_small_ = true;
    repaint_ = false;
    werase(stdscr);
    const std::string text = "Please enlarge the terminal to 80 x 25 (now " + std::to_string(COLS) +
                             " x " + std::to_string(LINES) + ")";
    const int length = static_cast<int>(text.size());
    const int column = COLS > length ? (COLS - length) / 2 : 0;
    mvwaddnstr(stdscr, LINES / 2, column, text.c_str(), COLS - column);
    curs_set(0);
    cursor_shown_ = 0;
    wnoutrefresh(stdscr);
    doupdate();
  }

  SCREEN* screen_;
  // The bytes of code page 437 by their glyphs, for the stand-ins.
  std::map<char32_t, unsigned char> pc_glyphs_;
  bool utf8_keys_ = false;
  Utf8Keys utf8_;
  std::mbstate_t key_state_{};
  bool too_small_ = false;
  bool repaint_ = true;
  int cursor_shown_ = -1;
  int cursor_row_ = 0;
  int cursor_column_ = 0;
};

}  // namespace

std::unique_ptr<Terminal> OpenCursesTerminal() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return nullptr;
  g_have_shell_modes = tcgetattr(STDIN_FILENO, &g_shell_modes) == 0;
  // The size comes from the terminal itself, not from LINES and COLUMNS.
  use_tioctl(TRUE);
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) return nullptr;
  set_term(screen);
  raw();  // Ctrl-C arrives as a character, and so does Ctrl-Z
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  set_escdelay(kEscDelayMs);
  curs_set(0);

  g_restore_length = 0;
  for (const char* name : {"sgr0", "cnorm", "rmkx", "rmcup"}) AppendCapability(name);
  g_curses_active = 1;
  InstallFatalHandlers();
  static const bool registered = std::atexit(RestoreAtExit) == 0;
  (void)registered;
  return std::make_unique<CursesTerminal>(screen);
}

std::string KeyFromCode(int code) {
  if (code >= KEY_F(1) && code <= KEY_F(10)) return Extended(kScanF1 + code - KEY_F(1));
  switch (code) {
    case KEY_UP: return Extended(kScanUp);
    case KEY_DOWN: return Extended(kScanDown);
    case KEY_LEFT: return Extended(kScanLeft);
    case KEY_RIGHT: return Extended(kScanRight);
    case KEY_PPAGE:
    case KEY_A3: return Extended(kScanPgUp);
    case KEY_NPAGE:
    case KEY_C3: return Extended(kScanPgDn);
    case KEY_HOME:
    case KEY_FIND:
    case KEY_A1: return Extended(kScanHome);
    case KEY_END:
    case KEY_SELECT:
    case KEY_C1: return Extended(kScanEnd);
    case KEY_IC: return Extended(kScanInsert);
    case KEY_DC: return Extended(kScanDelete);
    case KEY_BTAB: return Extended(kScanShiftTab);
    case KEY_F(11): return Extended(kScanF11);
    case KEY_F(12): return Extended(kScanF12);
    case KEY_ENTER: return "\r";
    case KEY_BACKSPACE: return "\b";
    default: return {};
  }
}

std::string KeyFromCharacter(char32_t c) {
  if (c == '\r' || c == '\n') return "\r";
  if (c == 0x7F || c == '\b') return "\b";
  // A lone zero byte would read as the start of an extended key.
  if (c == 0) return {};
  if (c < 0x80) return std::string(1, static_cast<char>(c));
  // The C1 controls are no text, nor is anything past Unicode.
  if (c < 0xA0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {};
  std::string key;
  AppendUtf8(key, c);
  return key;
}

bool ReadEscapeSequence(const std::function<KeyInput(bool wait)>& next,
                        const std::function<void(KeyInput)>& put_back) {
  // Curses has already given the sequence the Esc delay to arrive: what
  // belongs to it is there now.
  const KeyInput first = next(false);
  if (first.kind == KeyInput::kNone) return false;
  if (first.kind == KeyInput::kCharacter) {
    if (first.value == '[') {
      ReadControlSequence(next, put_back, true);
    } else if (first.value == 'O') {
      ReadControlSequence(next, put_back, false);
    } else if (first.value == 27) {
      // Alt with a key that itself begins with Esc.
      ReadEscapeSequence(next, put_back);
    }
  }
  // Otherwise Alt with a character or with a key curses knows.
  return true;
}

}  // namespace rcv
