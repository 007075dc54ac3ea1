#include "terminal/terminal_console.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>

#include "process/held_signals.h"
#include "process/run_exit.h"
#include "process/write_all.h"
#include "terminal/terminal_signals.h"

namespace zelvane {
namespace {

// How long the rest of an escape sequence may take before a lone Esc counts
// as the Esc key.
constexpr int kEscTimeoutMs = 40;

constexpr char kEnterAltScreen[] = "\x1b[?1049h";
constexpr char kHideCursor[] = "\x1b[?25l";

// DOS colour numbers to ANSI colour numbers.
constexpr int kAnsiColor[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// "\n" where the terminal itself adds the carriage return, or for a file.
const char* LineEnd(int out_fd, bool terminal_out) {
  struct termios modes {};
  if (!terminal_out) return "\n";
  if (tcgetattr(out_fd, &modes) == 0 && (modes.c_oflag & OPOST) && (modes.c_oflag & ONLCR))
    return "\n";
  return "\r\n";
}

std::string CodesetOf(const TerminalOptions& options) {
  return options.codeset ? options.codeset : LocaleCodeset();
}

std::string Number(int n) { return std::to_string(n); }

bool IsBlank(uint8_t ch) { return ch == ' ' || ch == 0; }

// Blanks differ only in background: their text colour cannot be seen.
bool LooksSame(const Cell& a, const Cell& b) {
  return a == b || (IsBlank(a.ch) && IsBlank(b.ch) && a.bg == b.bg);
}

}  // namespace

TerminalConsole::TerminalConsole(const TerminalOptions& options)
    : options_(options),
      terminal_out_(options.assume_terminal || isatty(options.out_fd) != 0),
      line_end_(LineEnd(options.out_fd, terminal_out_)),
      encoding_(CodesetOf(options)),
      decoder_(encoding_.utf8()) {
  shown_.assign(static_cast<size_t>(screen_.width()) * static_cast<size_t>(screen_.height()),
                Cell{});
  ReadWindowSize();
  bool in_terminal = isatty(options_.in_fd) != 0 && tcgetattr(options_.in_fd, &saved_termios_) == 0;
  if (!in_terminal) raw_error_ = errno;
  // The handlers are in place before the terminal is changed.
  if (in_terminal || isatty(options_.out_fd)) {
    owns_signals_ = ClaimTerminalSignals(terminal_out_ ? options_.out_fd : -1,
                                         in_terminal ? options_.in_fd : -1, saved_termios_);
  }
  if (in_terminal) EnterRawMode();
}

TerminalConsole::~TerminalConsole() {
  LeaveTerminal();
  full_screen_ = false;
  if (owns_signals_) ReleaseTerminalSignals();
}

void TerminalConsole::EnterRawMode() {
  raw_termios_ = saved_termios_;
  // Keys one by one, unechoed, Enter as 13; Ctrl-C still interrupts and
  // Ctrl-Z still stops (the key loop then restores the terminal first), but
  // Ctrl-\ is a plain key. Neither signal lets the terminal throw away what
  // is still on its way out, such as the sequences that restore it.
  raw_termios_.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
  raw_termios_.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  raw_termios_.c_lflag |= NOFLSH;
  raw_termios_.c_cc[VMIN] = 1;
  raw_termios_.c_cc[VTIME] = 0;
  raw_termios_.c_cc[VQUIT] = _POSIX_VDISABLE;
  raw_mode_ = tcsetattr(options_.in_fd, TCSANOW, &raw_termios_) == 0;
  if (!raw_mode_) raw_error_ = errno;
}

// The alternate screen is tried by entering it and leaving it in one write,
// which leaves the normal screen as it was: a terminal that refuses it does
// so before anything on disk has changed, not once the list is due.
std::string TerminalConsole::PrepareFullScreen() {
  if (!raw_mode_) return SetUpRefusal(ScreenSetUp::kRawMode, raw_error_);
  if (!terminal_out_) return "";
  Flush();
  std::string probe = std::string(kEnterAltScreen) + kLeaveAltScreen;
  // Never half of it: a signal's handler would not know the screen to leave.
  HeldSignals held(owns_signals_ ? HandledSignals() : SignalSet({}));
  errno = 0;
  const size_t sent = WriteAll(options_.out_fd, probe.data(), probe.size(), WhenFull::kWait);
  bytes_sent_ += static_cast<long long>(sent);
  if (sent != probe.size()) return SetUpRefusal(ScreenSetUp::kAltScreen, errno);
  return "";
}

void TerminalConsole::ReadWindowSize() {
  struct winsize size {};
  bool known = ioctl(options_.out_fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0;
  window_cols_ = known ? size.ws_col : kScreenCols;
  window_rows_ = known ? size.ws_row : kScreenRows;
}

void TerminalConsole::ShowProgress(std::string_view text) {
  if (!HasProgressLine()) return;
  ServiceSignals();
  screen_.GotoXY(1, screen_.row());
  screen_.Write(text);
  screen_.ClearToEndOfRow();
  SetColors(screen_.text_color(), screen_.background());
  out_ += '\r';
  for (char c : text) encoding_.Append(out_, static_cast<uint8_t>(c));
  out_ += "\x1b[K";
  progress_shown_ = true;
  Flush();
}

void TerminalConsole::EraseProgress() {
  if (!progress_shown_) return;
  progress_shown_ = false;
  screen_.GotoXY(1, screen_.row());
  screen_.ClearToEndOfRow();
  out_ += "\r\x1b[K";
}

void TerminalConsole::Write(std::string_view text) {
  const bool line_follows = std::exchange(line_follows_, false);
  if (!full_screen_ && !text.empty()) EraseProgress();
  screen_.Write(text);
  if (full_screen_ || text.empty()) return;
  ServiceSignals();
  if (terminal_out_) SetColors(screen_.text_color(), screen_.background());
  for (char c : text) encoding_.Append(out_, static_cast<uint8_t>(c));
  if (!line_follows) Flush();
}

void TerminalConsole::WriteLine(std::string_view text) {
  line_follows_ = true;
  Write(text);
  EndLine();
}

void TerminalConsole::WriteCharacter(char32_t character) {
  if (!full_screen_) EraseProgress();
  screen_.WriteCharacter(character);
  if (full_screen_) return;
  ServiceSignals();
  if (terminal_out_) SetColors(screen_.text_color(), screen_.background());
  out_ += encoding_.OfCharacter(character);
  Flush();
}

void TerminalConsole::AppendCell(const Cell& cell) {
  if (cell.character == 0) return encoding_.Append(out_, cell.ch);
  out_ += encoding_.OfCharacter(cell.character);
}

void TerminalConsole::EndLine() {
  if (!full_screen_) EraseProgress();
  screen_.EndLine();
  if (full_screen_) return;
  ServiceSignals();
  // A coloured background would otherwise fill the new line as it scrolls in.
  if (terminal_out_ && !default_colors_ && bg_ != kBlack) SetColors(kLightGrey, kBlack);
  out_ += line_end_;
  Flush();
}

bool TerminalConsole::KeyWaiting() {
  Update();
  if (held_key_ >= 0) return true;
  if (!decoder_.HasKey()) ReadInput(0);
  while (!decoder_.HasKey() && decoder_.Pending()) {
    Input got = ReadInput(kEscTimeoutMs);
    if (got == Input::kTimeout || got == Input::kEnd) decoder_.Timeout();
  }
  uint8_t key;
  if (!NextKey(&key)) return false;
  held_key_ = key;
  return true;
}

uint8_t TerminalConsole::ReadKey() {
  awaiting_key_ = true;
  Update();
  uint8_t key;
  while (!NextKey(&key)) {
    Input got = ReadInput(decoder_.Pending() ? kEscTimeoutMs : -1);
    if (got == Input::kEnd && !decoder_.Pending()) RuntimeError(kErrorConsole, "ReadKey");
    if (got == Input::kTimeout || got == Input::kEnd) decoder_.Timeout();
  }
  awaiting_key_ = false;
  return key;
}

bool TerminalConsole::NextKey(uint8_t* key) {
  if (held_key_ >= 0) {
    *key = static_cast<uint8_t>(held_key_);
    held_key_ = -1;
    return true;
  }
  // Between two keys, never inside an extended one.
  if (resize_pending_ && !mid_extended_) {
    resize_pending_ = false;
    *key = 0;
    held_key_ = kScanResize;
    return true;
  }
  while (decoder_.HasKey()) {
    *key = decoder_.NextKey();
    if (Accepts(key)) return true;
  }
  return false;
}

// While the notice stands in the list's place the keys are typed blind:
// all but Esc are dropped, an extended key with its scan code. Esc leaves the
// list, or answers a question that stands there no.
bool TerminalConsole::Accepts(uint8_t* key) {
  bool scan = mid_extended_;
  mid_extended_ = !scan && *key == 0;
  if (scan || !full_screen_ || !TooSmall()) return true;
  if (*key == kEsc) {
    if (question_) *key = 'n';
    return true;
  }
  if (mid_extended_ && decoder_.HasKey()) decoder_.NextKey();
  mid_extended_ = false;
  return false;
}

// Called just before a question is drawn: what the screen holds so far
// reaches the terminal, then whatever was typed until now goes, from the
// terminal's queue and from the decoder alike.
void TerminalConsole::DiscardPendingInput() {
  Update();
  if (raw_mode_) tcflush(options_.in_fd, TCIFLUSH);
  for (;;) {
    Input got = ReadInput(0);
    if (got == Input::kTimeout || got == Input::kEnd) break;
  }
  decoder_.Clear();
  held_key_ = -1;
  mid_extended_ = false;
  resize_pending_ = false;
}

void TerminalConsole::SetQuestion(bool standing) {
  question_ = standing;
  notice_shown_ = false;
}

bool TerminalConsole::WaitForKey(int milliseconds) {
  Update();
  long deadline = NowMs() + milliseconds;
  uint8_t key;
  while (!NextKey(&key)) {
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
  held_key_ = key;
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
  if (owns_signals_) fds[1].fd = SignalEventFd();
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
  if (encoding_.utf8()) {
    decoder_.Feed(std::string_view(buf, static_cast<size_t>(got)));
    return Input::kBytes;
  }
  // Letters typed in an 8-bit set arrive as its bytes; the keys are CP866.
  for (ssize_t i = 0; i < got; ++i) {
    int key = encoding_.Typed(static_cast<uint8_t>(buf[i]));
    if (key >= 0) decoder_.Feed(static_cast<uint8_t>(key));
  }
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
  if (terminal_out_ && hide != cursor_hidden_) SendCursorVisibility(hide);
}

void TerminalConsole::SendCursorVisibility(bool hide) {
  AppendState(hide ? kHideCursor : kShowCursor, Undo::kHiddenCursor, hide);
  cursor_hidden_ = hide;
}

void TerminalConsole::BeginFullScreen() {
  if (full_screen_) return;
  EraseProgress();
  full_screen_ = true;
  if (!terminal_out_) return;
  // The normal screen keeps its own colours for when we come back.
  SetColors(kLightGrey, kBlack);
  EnterAltScreen();
}

void TerminalConsole::EndFullScreen() {
  if (!full_screen_) return;
  full_screen_ = false;
  if (terminal_out_) {
    LeaveAltScreen();
    SyncCursorVisibility();
  }
  Flush();
}

void TerminalConsole::EnterAltScreen() {
  AppendState(kEnterAltScreen, Undo::kAltScreen, true);
  alt_shown_ = true;
  shown_valid_ = false;
  notice_shown_ = false;
}

void TerminalConsole::LeaveAltScreen() {
  AppendState(kLeaveAltScreen, Undo::kAltScreen, false);
  out_ += kResetColors;
  alt_shown_ = false;
  default_colors_ = true;
}

void TerminalConsole::AppendState(const char* sequence, Undo what, bool on) {
  size_t start = out_.size();
  out_ += sequence;
  changes_.push_back(StateChange{start, out_.size(), what, on});
}

// The terminal as it was found: normal screen, cursor shown, its own colours
// and modes, even from a process that the shell has sent to the background.
void TerminalConsole::LeaveTerminal() {
  // After Ctrl-Z the shell may have taken the terminal already (it sees a
  // wrapper such as make stop first), and a process in the background may
  // still restore the terminal when SIGTTOU is held back.
  HeldSignals held(SignalSet({SIGTTOU}));
  if (terminal_out_) {
    if (alt_shown_) {
      LeaveAltScreen();
    } else if (!default_colors_) {
      out_ += kResetColors;
      default_colors_ = true;
    }
    if (cursor_hidden_) SendCursorVisibility(false);
  }
  Flush();
  if (terminal_out_) DrainTerminal(options_.out_fd);
  if (raw_mode_) tcsetattr(options_.in_fd, TCSANOW, &saved_termios_);
}

void TerminalConsole::Update() {
  ServiceSignals();
  if (full_screen_ && terminal_out_) DrawChanges();
  Flush();
}

// The work the job-control signals ask for, done here rather than in their
// handlers, between two complete writes to the terminal.
void TerminalConsole::ServiceSignals() {
  if (!owns_signals_) return;
  int events = TakeSignalEvents();
  if (events & kStopAsked) {
    Suspend();
    events |= kContinued;
  }
  if (events & kContinued) Reenter();
  if (events & (kResized | kContinued)) {
    const int cols = window_cols_;
    const int rows = window_rows_;
    ReadWindowSize();
    shown_valid_ = false;
    notice_shown_ = false;
    if (report_resizes_ && (cols != window_cols_ || rows != window_rows_)) resize_pending_ = true;
  }
}

void TerminalConsole::WindowSize(int* cols, int* rows) {
  ServiceSignals();
  *cols = window_cols_;
  *rows = window_rows_;
}

// Drawn whole at the next update.
void TerminalConsole::SetScreenSize(int cols, int rows) {
  screen_.Resize(cols, rows);
  shown_.assign(static_cast<size_t>(cols) * static_cast<size_t>(rows), Cell{});
  shown_valid_ = false;
  notice_shown_ = false;
}

Cell& TerminalConsole::Shown(int col, int row) {
  return shown_[static_cast<size_t>(row - 1) * static_cast<size_t>(screen_.width()) +
                static_cast<size_t>(col - 1)];
}

void TerminalConsole::Suspend() {
  LeaveTerminal();
  // A continue that came meanwhile (fg typed at once) leaves nothing to stop.
  if (!(TakeSignalEvents() & kContinued)) StopHere();
  // Whatever came while stopped is redone by the continue anyway.
  TakeSignalEvents();
}

// Back after a stop: raw mode, the alternate screen and the cursor as they
// were, colours unknown, and the list drawn whole at the next update.
void TerminalConsole::Reenter() {
  if (raw_mode_) tcsetattr(options_.in_fd, TCSANOW, &raw_termios_);
  if (!terminal_out_) return;
  out_ += kResetColors;
  default_colors_ = true;
  if (full_screen_) EnterAltScreen();
  SendCursorVisibility(!screen_.cursor_visible());
  cursor_col_ = cursor_row_ = 0;
  if (awaiting_key_ && !full_screen_) RepeatPrompt();
  Flush();
}

// The shell has written its lines under the one that waits for a key (a
// pause, a question): that line is shown again, as far as it was written.
void TerminalConsole::RepeatPrompt() {
  int row = screen_.row();
  int end = screen_.col() - 1;
  const bool ended = end == 0;
  if (ended) {
    if (row == 1) return;
    --row;
    end = screen_.width();
    while (end > 0 && IsBlank(screen_.At(end, row).ch)) --end;
  }
  for (int col = 1; col <= end; ++col) {
    const Cell& cell = screen_.At(col, row);
    SetColors(cell.fg, cell.bg);
    AppendCell(cell);
  }
  SetColors(screen_.text_color(), screen_.background());
  if (ended) out_ += line_end_;
}

bool TerminalConsole::TooSmall() const {
  return window_cols_ < screen_.width() || window_rows_ < LeastRows();
}

// The window's row for a row of the screen; 0 for the one left out. A window
// one row short still shows the list: the lower frame line goes, and the row
// under it (messages, the Del question) takes its place.
int TerminalConsole::WindowRow(int row) const {
  const int left_out = LeastRows();
  if (window_rows_ >= screen_.height() || row < left_out) return row;
  return row == left_out ? 0 : row - 1;
}

void TerminalConsole::DrawChanges() {
  if (!screen_.cursor_visible()) SyncCursorVisibility();
  if (TooSmall()) return DrawNotice();
  if (!shown_valid_) ClearTerminal();
  for (int row = 1; row <= screen_.height(); ++row) {
    const int window_row = WindowRow(row);
    if (window_row == 0) continue;
    for (int col = 1; col <= screen_.width(); ++col) {
      const Cell& cell = screen_.At(col, row);
      Cell& shown = Shown(col, row);
      if (LooksSame(cell, shown)) continue;
      if (!FillGap(col, row, window_row)) MoveTo(col, window_row);
      SetColors(cell.fg, cell.bg);
      AppendCell(cell);
      shown = cell;
      // In the last column the terminal holds the cursor there until the
      // next character; where it is then depends on the terminal.
      cursor_col_ = col == window_cols_ ? 0 : col + 1;
    }
  }
  const int cursor_row = WindowRow(screen_.row());
  if (screen_.cursor_visible() && cursor_row != 0) MoveTo(screen_.col(), cursor_row);
  SyncCursorVisibility();
}

// In the list's place while the window is too small for it; the list is
// drawn whole again once it fits.
void TerminalConsole::DrawNotice() {
  if (notice_shown_) return;
  // A window that has the rows only lacks columns: it is told the list's
  // size at its height, not the one row less the list could do with.
  const int rows = window_rows_ >= screen_.height() ? screen_.height() : LeastRows();
  std::vector<std::string> lines = {
      "The list needs a terminal of " + Number(screen_.width()) + "x" + Number(rows) + ";",
      "this one is " + Number(window_cols_) + "x" + Number(window_rows_) + ".",
      "",
  };
  if (question_) {
    lines.insert(lines.end(), {"A question waits: make the window larger",
                               "to answer it, or press Esc for no."});
  } else {
    lines.emplace_back("Make the window larger, or press Esc to leave the list.");
  }
  ClearTerminal();
  int row = 1;
  for (const std::string& line : lines) {
    if (row > window_rows_) break;
    MoveTo(1, row++);
    out_ += line.substr(0, static_cast<size_t>(window_cols_ - 1));
    cursor_col_ = 0;
  }
  shown_valid_ = false;
  notice_shown_ = true;
}

// Rewriting a few unchanged cells before col is shorter than a cursor move
// when they need no colour change.
bool TerminalConsole::FillGap(int col, int row, int window_row) {
  constexpr int kMaxGap = 3;
  if (window_row != cursor_row_ || cursor_col_ <= 0 || col <= cursor_col_ ||
      col - cursor_col_ > kMaxGap) {
    return false;
  }
  for (int c = cursor_col_; c < col; ++c) {
    const Cell& cell = screen_.At(c, row);
    if (cell.bg != bg_ || (cell.fg != fg_ && !IsBlank(cell.ch))) return false;
  }
  for (int c = cursor_col_; c < col; ++c) AppendCell(screen_.At(c, row));
  cursor_col_ = col;
  return true;
}

// The whole window black, whatever the terminal's own background.
void TerminalConsole::ClearTerminal() {
  SetColors(kLightGrey, kBlack);
  out_ += "\x1b[H\x1b[2J";
  cursor_col_ = cursor_row_ = 1;
  std::fill(shown_.begin(), shown_.end(), Cell{});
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

// Outside the list, light grey on black is the terminal's own colours. On the
// list every colour is set, black included, so that a light theme does not
// show through as patches. Only the half that changed is sent.
void TerminalConsole::SetColors(uint8_t fg, uint8_t bg) {
  if (!alt_shown_ && fg == kLightGrey && bg == kBlack) {
    if (!default_colors_) out_ += kResetColors;
    default_colors_ = true;
    fg_ = fg;
    bg_ = bg;
    return;
  }
  if (!default_colors_ && fg == fg_ && bg == bg_) return;
  bool fg_changed = default_colors_ || fg != fg_;
  bool bg_changed = default_colors_ || bg != bg_;
  default_colors_ = false;
  fg_ = fg;
  bg_ = bg;
  std::string sgr;
  if (fg_changed) sgr += Number((fg >= 8 ? 90 : 30) + kAnsiColor[fg & 7]);
  if (bg_changed) {
    if (!sgr.empty()) sgr += ';';
    sgr += Number(40 + kAnsiColor[bg & 7]);
  }
  out_ += "\x1b[" + sgr + "m";
}

// Writes out_, each state change with the signals held back until both its
// bytes and the handlers' flag are in place.
void TerminalConsole::Flush() {
  size_t done = 0;
  bool ok = true;
  for (const StateChange& change : changes_) {
    ok = ok && WriteOut(done, change.start);
    HeldSignals held(owns_signals_ ? HandledSignals() : SignalSet({}));
    ok = ok && WriteOut(change.start, change.end);
    if (ok && owns_signals_) NoteTerminalState(change.what, change.on);
    done = change.end;
  }
  if (ok) WriteOut(done, out_.size());
  out_.clear();
  changes_.clear();
}

// False once the terminal takes no more; what is left is dropped.
bool TerminalConsole::WriteOut(size_t from, size_t to) {
  const size_t sent = WriteAll(options_.out_fd, out_.data() + from, to - from, WhenFull::kWait);
  bytes_sent_ += static_cast<long long>(sent);
  return sent == to - from;
}

}  // namespace zelvane
