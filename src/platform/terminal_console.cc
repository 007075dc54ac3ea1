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
#include <iterator>
#include <thread>

#include "platform/run_exit.h"
#include "platform/write_all.h"

namespace zelvane {
namespace {

// A window one row short of the screen still shows the list: the lower frame
// line goes, and the row under it (messages, the Del question) takes its place.
constexpr int kLeastRows = kScreenRows - 1;
constexpr int kLeftOutRow = kScreenRows - 1;

// How long the rest of an escape sequence may take before a lone Esc counts
// as the Esc key.
constexpr int kEscTimeoutMs = 40;

constexpr char kEnterAltScreen[] = "\x1b[?1049h";
constexpr char kLeaveAltScreen[] = "\x1b[?1049l";
constexpr char kShowCursor[] = "\x1b[?25h";
constexpr char kHideCursor[] = "\x1b[?25l";
constexpr char kResetColors[] = "\x1b[0m";
// CAN ends an escape sequence that a signal cut short.
constexpr char kCancel[] = "\x18";

// DOS colour numbers to ANSI colour numbers.
constexpr int kAnsiColor[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Signals that end the program, the terminal restored by the handler itself.
constexpr int kExitSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr size_t kExitSignalCount = std::size(kExitSignals);

// Signals the handler only reports, through the pipe, for the key loop to act
// on: a resize, a stop request (Ctrl-Z), a continue after a stop.
struct JobSignal {
  int signo;
  char event;
};
constexpr JobSignal kJobSignals[] = {{SIGWINCH, 'w'}, {SIGTSTP, 'z'}, {SIGCONT, 'c'}};
constexpr size_t kJobSignalCount = std::size(kJobSignals);
enum Event { kResized = 1, kStopAsked = 2, kContinued = 4 };

// What the signal handlers need, kept where they can reach it safely. The
// two flags follow what has been written to the terminal, not what is queued.
struct SignalState {
  int out_fd = -1;      // -1: no escape sequences
  int termios_fd = -1;  // -1: termios untouched
  struct termios termios {};
  int pipe[2] = {-1, -1};
  volatile sig_atomic_t alt_screen = 0;
  volatile sig_atomic_t cursor_hidden = 0;
  struct sigaction old_exit[kExitSignalCount];
  bool exit_installed[kExitSignalCount] = {};
  struct sigaction old_job[kJobSignalCount];
  bool job_installed[kJobSignalCount] = {};
};
SignalState g_signals;
bool g_signals_claimed = false;

void WriteRaw(int fd, const char* text) { WriteAll(fd, text, strlen(text)); }

// Waits until the terminal has taken every byte written: a change of modes
// may otherwise drop what is still on its way, the restore sequences too.
void Drain(int fd) {
  while (tcdrain(fd) != 0 && errno == EINTR) {
  }
}

void OnExitSignal(int signo) {
  if (g_signals.out_fd >= 0) {
    WriteRaw(g_signals.out_fd, kCancel);
    if (g_signals.alt_screen) WriteRaw(g_signals.out_fd, kLeaveAltScreen);
    if (g_signals.cursor_hidden) WriteRaw(g_signals.out_fd, kShowCursor);
    WriteRaw(g_signals.out_fd, kResetColors);
    if (!g_signals.alt_screen) WriteRaw(g_signals.out_fd, "\r\n");
  }
  if (g_signals.out_fd >= 0) Drain(g_signals.out_fd);
  if (g_signals.termios_fd >= 0) tcsetattr(g_signals.termios_fd, TCSANOW, &g_signals.termios);
  _exit(128 + signo);
}

void OnJobSignal(int signo) {
  int saved_errno = errno;
  for (const JobSignal& job : kJobSignals) {
    if (job.signo == signo && write(g_signals.pipe[1], &job.event, 1) < 0) {
      // A full pipe already holds a wake-up.
    }
  }
  errno = saved_errno;
}

// Empties the pipe; the events it held.
int TakeEvents() {
  if (g_signals.pipe[0] < 0) return 0;
  int events = 0;
  char buf[64];
  ssize_t got;
  while ((got = read(g_signals.pipe[0], buf, sizeof buf)) > 0) {
    for (ssize_t i = 0; i < got; ++i) {
      if (buf[i] == 'w') events |= kResized;
      if (buf[i] == 'z') events |= kStopAsked;
      if (buf[i] == 'c') events |= kContinued;
    }
  }
  return events;
}

// Every signal a handler of ours may catch.
sigset_t HandledSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signo : kExitSignals) sigaddset(&set, signo);
  for (const JobSignal& job : kJobSignals) sigaddset(&set, job.signo);
  return set;
}

// Stops the process as the default action of SIGTSTP does, until SIGCONT.
void StopHere() {
  struct sigaction dfl {};
  struct sigaction ours {};
  dfl.sa_handler = SIG_DFL;
  sigaction(SIGTSTP, &dfl, &ours);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
  raise(SIGTSTP);
  sigaction(SIGTSTP, &ours, nullptr);
}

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
  for (auto& row : shown_) row.fill(Cell{});
  ReadWindowSize();
  bool in_terminal = isatty(options_.in_fd) != 0 && tcgetattr(options_.in_fd, &saved_termios_) == 0;
  // The handlers are in place before the terminal is changed.
  if ((in_terminal || isatty(options_.out_fd)) && !g_signals_claimed) ClaimSignals(in_terminal);
  if (in_terminal) EnterRawMode();
}

TerminalConsole::~TerminalConsole() {
  LeaveTerminal();
  full_screen_ = false;
  if (owns_signals_) ReleaseSignals();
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
}

void TerminalConsole::ClaimSignals(bool restore_termios) {
  g_signals_claimed = owns_signals_ = true;
  g_signals.out_fd = terminal_out_ ? options_.out_fd : -1;
  g_signals.termios_fd = restore_termios ? options_.in_fd : -1;
  g_signals.termios = saved_termios_;
  g_signals.alt_screen = 0;
  g_signals.cursor_hidden = 0;
  if (pipe2(g_signals.pipe, O_NONBLOCK | O_CLOEXEC) != 0)
    g_signals.pipe[0] = g_signals.pipe[1] = -1;

  struct sigaction action {};
  sigfillset(&action.sa_mask);
  action.sa_handler = OnExitSignal;
  for (size_t i = 0; i < kExitSignalCount; ++i) {
    sigaction(kExitSignals[i], nullptr, &g_signals.old_exit[i]);
    // A signal the caller chose to ignore (nohup) stays ignored.
    g_signals.exit_installed[i] = g_signals.old_exit[i].sa_handler != SIG_IGN;
    if (g_signals.exit_installed[i]) sigaction(kExitSignals[i], &action, nullptr);
  }
  if (g_signals.pipe[1] < 0) return;
  action.sa_handler = OnJobSignal;
  action.sa_flags = SA_RESTART;
  for (size_t i = 0; i < kJobSignalCount; ++i) {
    int signo = kJobSignals[i].signo;
    sigaction(signo, nullptr, &g_signals.old_job[i]);
    // Without job control (an ignored SIGTSTP) Ctrl-Z stays without effect.
    g_signals.job_installed[i] = signo != SIGTSTP || g_signals.old_job[i].sa_handler != SIG_IGN;
    if (g_signals.job_installed[i]) sigaction(signo, &action, nullptr);
  }
}

void TerminalConsole::ReleaseSignals() {
  for (size_t i = 0; i < kExitSignalCount; ++i) {
    if (g_signals.exit_installed[i]) sigaction(kExitSignals[i], &g_signals.old_exit[i], nullptr);
    g_signals.exit_installed[i] = false;
  }
  for (size_t i = 0; i < kJobSignalCount; ++i) {
    if (g_signals.job_installed[i]) sigaction(kJobSignals[i].signo, &g_signals.old_job[i], nullptr);
    g_signals.job_installed[i] = false;
  }
  for (int& fd : g_signals.pipe) {
    if (fd >= 0) close(fd);
    fd = -1;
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
  if (!full_screen_ && !text.empty()) EraseProgress();
  screen_.Write(text);
  if (full_screen_ || text.empty()) return;
  ServiceSignals();
  if (terminal_out_) SetColors(screen_.text_color(), screen_.background());
  for (char c : text) encoding_.Append(out_, static_cast<uint8_t>(c));
  Flush();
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

// The question reaches the terminal first; then whatever was typed until
// now goes, from the terminal's queue and from the decoder alike.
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
  if (owns_signals_) fds[1].fd = g_signals.pipe[0];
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
// and modes. SIGTTOU is held back meanwhile: after Ctrl-Z the shell may have
// taken the terminal already (it sees a wrapper such as make stop first), and
// a process in the background may still restore the terminal when it does.
void TerminalConsole::LeaveTerminal() {
  sigset_t ttou;
  sigset_t old;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &old);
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
  if (terminal_out_) Drain(options_.out_fd);
  if (raw_mode_) tcsetattr(options_.in_fd, TCSANOW, &saved_termios_);
  sigprocmask(SIG_SETMASK, &old, nullptr);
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
  int events = TakeEvents();
  if (events & kStopAsked) {
    Suspend();
    events |= kContinued;
  }
  if (events & kContinued) Reenter();
  if (events & (kResized | kContinued)) {
    ReadWindowSize();
    shown_valid_ = false;
    notice_shown_ = false;
  }
}

void TerminalConsole::Suspend() {
  LeaveTerminal();
  // A continue that came meanwhile (fg typed at once) leaves nothing to stop.
  if (!(TakeEvents() & kContinued)) StopHere();
  // Whatever came while stopped is redone by the continue anyway.
  TakeEvents();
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
    end = kScreenCols;
    while (end > 0 && IsBlank(screen_.At(end, row).ch)) --end;
  }
  for (int col = 1; col <= end; ++col) {
    const Cell& cell = screen_.At(col, row);
    SetColors(cell.fg, cell.bg);
    encoding_.Append(out_, cell.ch);
  }
  SetColors(screen_.text_color(), screen_.background());
  if (ended) out_ += line_end_;
}

bool TerminalConsole::TooSmall() const {
  return window_cols_ < kScreenCols || window_rows_ < kLeastRows;
}

// The window's row for a row of the screen; 0 for the one left out.
int TerminalConsole::WindowRow(int row) const {
  if (window_rows_ >= kScreenRows || row < kLeftOutRow) return row;
  return row == kLeftOutRow ? 0 : row - 1;
}

void TerminalConsole::DrawChanges() {
  if (!screen_.cursor_visible()) SyncCursorVisibility();
  if (TooSmall()) return DrawNotice();
  if (!shown_valid_) ClearTerminal();
  for (int row = 1; row <= kScreenRows; ++row) {
    const int window_row = WindowRow(row);
    if (window_row == 0) continue;
    for (int col = 1; col <= kScreenCols; ++col) {
      const Cell& cell = screen_.At(col, row);
      Cell& shown = shown_[row - 1][col - 1];
      if (LooksSame(cell, shown)) continue;
      if (!FillGap(col, row, window_row)) MoveTo(col, window_row);
      SetColors(cell.fg, cell.bg);
      encoding_.Append(out_, cell.ch);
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
  std::vector<std::string> lines = {
      "The list needs a terminal of " + Number(kScreenCols) + "x" + Number(kLeastRows) + ";",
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
  for (int c = cursor_col_; c < col; ++c) encoding_.Append(out_, screen_.At(c, row).ch);
  cursor_col_ = col;
  return true;
}

// The whole window black, whatever the terminal's own background.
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
    sigset_t handled = HandledSignals();
    sigset_t old;
    if (owns_signals_) sigprocmask(SIG_BLOCK, &handled, &old);
    ok = ok && WriteOut(change.start, change.end);
    if (ok && owns_signals_) {
      volatile sig_atomic_t& flag =
          change.what == Undo::kAltScreen ? g_signals.alt_screen : g_signals.cursor_hidden;
      flag = change.on ? 1 : 0;
    }
    if (owns_signals_) sigprocmask(SIG_SETMASK, &old, nullptr);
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
