#include "platform/terminal_console.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/cp866.h"
#include "platform/run_exit.h"

namespace zelvane {
namespace {

// How long the rest of an escape sequence may take before a lone Esc counts
// as the Esc key.
constexpr int kEscTimeoutMs = 40;

constexpr char kEnterAltScreen[] = "\x1b[?1049h";
constexpr char kLeaveAltScreen[] = "\x1b[?1049l";
constexpr char kShowCursor[] = "\x1b[?25h";
constexpr char kHideCursor[] = "\x1b[?25l";
constexpr char kResetColors[] = "\x1b[0m";

// DOS colour numbers to ANSI colour numbers.
constexpr int kAnsiColor[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr int kExitSignals[] = {SIGINT, SIGTERM, SIGHUP};

// What the signal handlers need, kept where they can reach it safely.
struct SignalState {
  int out_fd = -1;      // -1: no escape sequences
  int termios_fd = -1;  // -1: termios untouched
  struct termios termios {};
  int resize_pipe[2] = {-1, -1};
  volatile sig_atomic_t alt_screen = 0;
  volatile sig_atomic_t cursor_hidden = 0;
  struct sigaction old_exit[3];
  struct sigaction old_winch;
  bool exit_installed[3] = {false, false, false};
};
SignalState g_signals;
bool g_signals_claimed = false;

void WriteRaw(int fd, const char* text) {
  size_t left = strlen(text);
  while (left > 0) {
    ssize_t n = write(fd, text, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    left -= static_cast<size_t>(n);
  }
}

void OnExitSignal(int signo) {
  if (g_signals.out_fd >= 0) {
    if (g_signals.alt_screen) WriteRaw(g_signals.out_fd, kLeaveAltScreen);
    if (g_signals.cursor_hidden) WriteRaw(g_signals.out_fd, kShowCursor);
    WriteRaw(g_signals.out_fd, kResetColors);
    if (!g_signals.alt_screen) WriteRaw(g_signals.out_fd, "\r\n");
  }
  if (g_signals.termios_fd >= 0) tcsetattr(g_signals.termios_fd, TCSANOW, &g_signals.termios);
  _exit(128 + signo);
}

// The window size is read and the screen redrawn by the read loop, not here.
void OnResize(int /*signo*/) {
  int saved_errno = errno;
  if (write(g_signals.resize_pipe[1], "w", 1) < 0) {
    // A full pipe already holds a wake-up.
  }
  errno = saved_errno;
}

// Empties the resize pipe; true when a resize had been signalled.
bool TakeResize() {
  if (g_signals.resize_pipe[0] < 0) return false;
  bool resized = false;
  char buf[64];
  while (read(g_signals.resize_pipe[0], buf, sizeof buf) > 0) resized = true;
  return resized;
}

// "\n" where the terminal itself adds the carriage return, or for a file.
const char* LineEnd(int out_fd, bool terminal_out) {
  struct termios modes {};
  if (!terminal_out) return "\n";
  if (tcgetattr(out_fd, &modes) == 0 && (modes.c_oflag & OPOST) && (modes.c_oflag & ONLCR))
    return "\n";
  return "\r\n";
}

std::string Number(int n) { return std::to_string(n); }

bool IsBlank(uint8_t ch) { return ch == ' ' || ch == 0; }

// Blanks differ only in background: their text colour cannot be seen.
bool LooksSame(const Cell& a, const Cell& b) {
  return a == b || (IsBlank(a.ch) && IsBlank(b.ch) && a.bg == b.bg);
}

}  // namespace

TerminalConsole::TerminalConsole(TerminalOptions options)
    : options_(options),
      terminal_out_(options.assume_terminal || isatty(options.out_fd) != 0),
      utf8_(options.assume_utf8 || LocaleIsUtf8()),
      line_end_(LineEnd(options.out_fd, terminal_out_)),
      decoder_(utf8_) {
  for (auto& row : shown_) row.fill(Cell{});
  ReadWindowSize();
  bool in_terminal = isatty(options_.in_fd) != 0 && tcgetattr(options_.in_fd, &saved_termios_) == 0;
  // The handlers are in place before the terminal is changed.
  if ((in_terminal || isatty(options_.out_fd)) && !g_signals_claimed) ClaimSignals(in_terminal);
  if (in_terminal) EnterRawMode();
}

TerminalConsole::~TerminalConsole() {
  TerminalConsole::EndFullScreen();  // no virtual call from the destructor
  screen_.set_cursor_visible(true);
  SyncCursorVisibility();
  if (terminal_out_) SetColors(kLightGrey, kBlack);
  Flush();
  if (raw_mode_) tcsetattr(options_.in_fd, TCSANOW, &saved_termios_);
  if (owns_signals_) ReleaseSignals();
}

void TerminalConsole::EnterRawMode() {
  struct termios raw = saved_termios_;
  // Keys one by one, unechoed, Enter as 13; Ctrl-C still interrupts, but
  // Ctrl-Z and Ctrl-\ are plain keys so nothing stops us with the terminal raw.
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  raw.c_cc[VSUSP] = _POSIX_VDISABLE;
  raw.c_cc[VQUIT] = _POSIX_VDISABLE;
  raw_mode_ = tcsetattr(options_.in_fd, TCSANOW, &raw) == 0;
}

void TerminalConsole::ClaimSignals(bool restore_termios) {
  g_signals_claimed = owns_signals_ = true;
  g_signals.out_fd = terminal_out_ ? options_.out_fd : -1;
  g_signals.termios_fd = restore_termios ? options_.in_fd : -1;
  g_signals.termios = saved_termios_;
  g_signals.alt_screen = 0;
  g_signals.cursor_hidden = 0;
  if (pipe(g_signals.resize_pipe) == 0) {
    for (int fd : g_signals.resize_pipe) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  } else {
    g_signals.resize_pipe[0] = g_signals.resize_pipe[1] = -1;
  }

  struct sigaction action {};
  sigfillset(&action.sa_mask);
  action.sa_handler = OnExitSignal;
  for (int i = 0; i < 3; ++i) {
    sigaction(kExitSignals[i], nullptr, &g_signals.old_exit[i]);
    // A signal the caller chose to ignore (nohup) stays ignored.
    g_signals.exit_installed[i] = g_signals.old_exit[i].sa_handler != SIG_IGN;
    if (g_signals.exit_installed[i]) sigaction(kExitSignals[i], &action, nullptr);
  }
  if (g_signals.resize_pipe[1] >= 0) {
    action.sa_handler = OnResize;
    action.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &action, &g_signals.old_winch);
  }
}

void TerminalConsole::ReleaseSignals() {
  for (int i = 0; i < 3; ++i) {
    if (g_signals.exit_installed[i]) sigaction(kExitSignals[i], &g_signals.old_exit[i], nullptr);
  }
  if (g_signals.resize_pipe[1] >= 0) {
    sigaction(SIGWINCH, &g_signals.old_winch, nullptr);
    for (int& fd : g_signals.resize_pipe) {
      close(fd);
      fd = -1;
    }
  }
  g_signals.out_fd = g_signals.termios_fd = -1;
  g_signals_claimed = owns_signals_ = false;
}

void TerminalConsole::ReadWindowSize() {
  struct winsize size {};
  bool known = ioctl(options_.out_fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0;
  window_cols_ = known ? size.ws_col : kScreenCols;
  window_rows_ = known ? size.ws_row : kScreenRows;
}

void TerminalConsole::Write(std::string_view text) {
  screen_.Write(text);
  if (full_screen_ || text.empty()) return;
  if (terminal_out_) SetColors(screen_.text_color(), screen_.background());
  for (char c : text) AppendCp866(out_, static_cast<uint8_t>(c), utf8_);
  Flush();
}

void TerminalConsole::EndLine() {
  screen_.EndLine();
  if (full_screen_) return;
  // A coloured background would otherwise fill the new line as it scrolls in.
  if (terminal_out_ && bg_ != kBlack) SetColors(kLightGrey, kBlack);
  out_ += line_end_;
  Flush();
}

bool TerminalConsole::KeyWaiting() {
  Update();
  if (!decoder_.HasKey()) ReadInput(0);
  while (!decoder_.HasKey() && decoder_.Pending()) {
    Input got = ReadInput(kEscTimeoutMs);
    if (got == Input::kTimeout || got == Input::kEnd) decoder_.Timeout();
  }
  return decoder_.HasKey();
}

uint8_t TerminalConsole::ReadKey() {
  Update();
  while (!decoder_.HasKey()) {
    Input got = ReadInput(decoder_.Pending() ? kEscTimeoutMs : -1);
    if (got == Input::kEnd && !decoder_.Pending()) RuntimeError(kErrorConsole, "ReadKey");
    if (got == Input::kTimeout || got == Input::kEnd) decoder_.Timeout();
  }
  return decoder_.NextKey();
}

bool TerminalConsole::WaitForKey(int milliseconds) {
  Update();
  long deadline = NowMs() + milliseconds;
  while (!decoder_.HasKey()) {
    // A sequence under way is finished even when the time is up meanwhile.
    bool pending = decoder_.Pending();
    long left = pending ? kEscTimeoutMs : std::max(0L, deadline - NowMs());
    Input got = ReadInput(static_cast<int>(left));
    if (pending && (got == Input::kTimeout || got == Input::kEnd)) {
      decoder_.Timeout();
    } else if (got == Input::kTimeout) {
      return false;
    } else if (got == Input::kEnd) {
      return true;  // for ReadKey to report
    }
  }
  return true;
}

long TerminalConsole::NowMs() {
  using std::chrono::steady_clock;
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(steady_clock::now().time_since_epoch())
          .count());
}

TerminalConsole::Input TerminalConsole::ReadInput(int timeout_ms) {
  struct pollfd fds[2] = {{options_.in_fd, POLLIN, 0}, {-1, POLLIN, 0}};
  if (owns_signals_) fds[1].fd = g_signals.resize_pipe[0];
  int ready = poll(fds, 2, timeout_ms);
  if (ready < 0 && errno != EINTR) RuntimeError(kErrorConsole, "ReadKey");
  if (ready == 0) return Input::kTimeout;
  if (ready < 0) return Input::kOther;
  if (fds[1].revents) Update();
  if (!fds[0].revents) return Input::kOther;
  char buf[256];
  ssize_t got = read(options_.in_fd, buf, sizeof buf);
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return Input::kOther;
  if (got <= 0) return Input::kEnd;
  decoder_.Feed(std::string_view(buf, static_cast<size_t>(got)));
  return Input::kBytes;
}

void TerminalConsole::StartTone(int /*hertz*/) {
  if (!terminal_out_) return;
  out_ += '\a';
  Flush();
}

void TerminalConsole::Wait(int milliseconds) {
  Update();
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void TerminalConsole::HideCursor() {
  screen_.set_cursor_visible(false);
  if (full_screen_) return;
  SyncCursorVisibility();
  Flush();
}

void TerminalConsole::ShowCursor() {
  screen_.set_cursor_visible(true);
  if (full_screen_) return;
  SyncCursorVisibility();
  Flush();
}

void TerminalConsole::SyncCursorVisibility() {
  bool hide = !screen_.cursor_visible();
  if (!terminal_out_ || hide == cursor_hidden_) return;
  out_ += hide ? kHideCursor : kShowCursor;
  cursor_hidden_ = hide;
  if (owns_signals_) g_signals.cursor_hidden = hide ? 1 : 0;
}

void TerminalConsole::BeginFullScreen() {
  if (full_screen_) return;
  full_screen_ = true;
  if (!terminal_out_) return;
  // The normal screen keeps its own colours for when we come back.
  SetColors(kLightGrey, kBlack);
  out_ += kEnterAltScreen;
  if (owns_signals_) g_signals.alt_screen = 1;
  shown_valid_ = false;
}

void TerminalConsole::EndFullScreen() {
  if (!full_screen_) return;
  full_screen_ = false;
  if (terminal_out_) {
    out_ += kLeaveAltScreen;
    out_ += kResetColors;
    fg_ = kLightGrey;
    bg_ = kBlack;
    if (owns_signals_) g_signals.alt_screen = 0;
    SyncCursorVisibility();
  }
  Flush();
}

void TerminalConsole::Update() {
  if (TakeResize()) {
    ReadWindowSize();
    shown_valid_ = false;
  }
  if (full_screen_ && terminal_out_) DrawChanges();
  Flush();
}

void TerminalConsole::DrawChanges() {
  if (!screen_.cursor_visible()) SyncCursorVisibility();
  if (!shown_valid_) ClearTerminal();
  int rows = std::min(kScreenRows, window_rows_);
  int cols = std::min(kScreenCols, window_cols_);
  for (int row = 1; row <= rows; ++row) {
    for (int col = 1; col <= cols; ++col) {
      const Cell& cell = screen_.At(col, row);
      Cell& shown = shown_[row - 1][col - 1];
      if (LooksSame(cell, shown)) continue;
      if (!FillGap(col, row)) MoveTo(col, row);
      SetColors(cell.fg, cell.bg);
      AppendCp866(out_, cell.ch, utf8_);
      shown = cell;
      // In the last column the terminal holds the cursor there until the
      // next character; where it is then depends on the terminal.
      cursor_col_ = col == window_cols_ ? 0 : col + 1;
    }
  }
  if (screen_.cursor_visible() && screen_.col() <= cols && screen_.row() <= rows) {
    MoveTo(screen_.col(), screen_.row());
  }
  SyncCursorVisibility();
}

// Rewriting a few unchanged cells before col is shorter than a cursor move
// when they need no colour change.
bool TerminalConsole::FillGap(int col, int row) {
  constexpr int kMaxGap = 3;
  if (row != cursor_row_ || cursor_col_ <= 0 || col <= cursor_col_ || col - cursor_col_ > kMaxGap) {
    return false;
  }
  for (int c = cursor_col_; c < col; ++c) {
    const Cell& cell = screen_.At(c, row);
    if (cell.bg != bg_ || (cell.fg != fg_ && !IsBlank(cell.ch))) return false;
  }
  for (int c = cursor_col_; c < col; ++c) AppendCp866(out_, screen_.At(c, row).ch, utf8_);
  cursor_col_ = col;
  return true;
}

void TerminalConsole::ClearTerminal() {
  SetColors(kLightGrey, kBlack);
  out_ += "\x1b[H\x1b[2J";
  cursor_col_ = cursor_row_ = 1;
  for (auto& row : shown_) row.fill(Cell{});
  shown_valid_ = true;
}

void TerminalConsole::MoveTo(int col, int row) {
  if (col == cursor_col_ && row == cursor_row_) return;
  if (row == cursor_row_ && cursor_col_ > 0 && col > cursor_col_) {
    int skip = col - cursor_col_;
    out_ += skip == 1 ? "\x1b[C" : "\x1b[" + Number(skip) + "C";
  } else if (col == 1) {
    out_ += row == 1 ? "\x1b[H" : "\x1b[" + Number(row) + "H";
  } else {
    out_ += "\x1b[" + Number(row) + ";" + Number(col) + "H";
  }
  cursor_col_ = col;
  cursor_row_ = row;
}

// Light grey on black is the terminal's own default colours; anything else
// is set explicitly, sending only the half that changed.
void TerminalConsole::SetColors(uint8_t fg, uint8_t bg) {
  if (fg == fg_ && bg == bg_) return;
  bool from_default = fg_ == kLightGrey && bg_ == kBlack;
  bool fg_changed = from_default || fg != fg_;
  bool bg_changed = from_default || bg != bg_;
  fg_ = fg;
  bg_ = bg;
  if (fg == kLightGrey && bg == kBlack) {
    out_ += kResetColors;
    return;
  }
  std::string sgr;
  if (fg_changed) sgr += Number((fg >= 8 ? 90 : 30) + kAnsiColor[fg & 7]);
  if (bg_changed) {
    if (!sgr.empty()) sgr += ';';
    sgr += Number(40 + kAnsiColor[bg & 7]);
  }
  out_ += "\x1b[" + sgr + "m";
}

void TerminalConsole::Flush() {
  size_t done = 0;
  while (done < out_.size()) {
    ssize_t n = write(options_.out_fd, out_.data() + done, out_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      struct pollfd out = {options_.out_fd, POLLOUT, 0};
      poll(&out, 1, 1000);
      continue;
    }
    if (n <= 0) break;  // the terminal is gone; nothing better to do
    done += static_cast<size_t>(n);
    bytes_sent_ += n;
  }
  out_.clear();
}

}  // namespace zelvane
