#include "terminal/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>

#include "process/write_all.h"

namespace zelvane {
namespace {

// CAN ends an escape sequence that a signal cut short.
constexpr char kCancel[] = "\x18";

// Signals that end the program, the terminal restored by the handler itself.
constexpr int kExitSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr size_t kExitSignalCount = std::size(kExitSignals);

// Signals the handler only reports, through the pipe: a resize, a stop
// request (Ctrl-Z), a continue after a stop.
struct JobSignal {
  int signo;
  char event;
};
constexpr JobSignal kJobSignals[] = {{SIGWINCH, 'w'}, {SIGTSTP, 'z'}, {SIGCONT, 'c'}};
constexpr size_t kJobSignalCount = std::size(kJobSignals);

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

void OnExitSignal(int signo) {
  if (g_signals.out_fd >= 0) {
    WriteRaw(g_signals.out_fd, kCancel);
    if (g_signals.alt_screen) WriteRaw(g_signals.out_fd, kLeaveAltScreen);
    if (g_signals.cursor_hidden) WriteRaw(g_signals.out_fd, kShowCursor);
    WriteRaw(g_signals.out_fd, kResetColors);
    if (!g_signals.alt_screen) WriteRaw(g_signals.out_fd, "\r\n");
  }
  if (g_signals.out_fd >= 0) DrainTerminal(g_signals.out_fd);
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

}  // namespace

sigset_t HandledSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signo : kExitSignals) sigaddset(&set, signo);
  for (const JobSignal& job : kJobSignals) sigaddset(&set, job.signo);
  return set;
}

bool ClaimTerminalSignals(int out_fd, int termios_fd, const struct termios& termios) {
  if (g_signals_claimed) return false;
  g_signals_claimed = true;
  g_signals.out_fd = out_fd;
  g_signals.termios_fd = termios_fd;
  g_signals.termios = termios;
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
  if (g_signals.pipe[1] < 0) return true;
  action.sa_handler = OnJobSignal;
  action.sa_flags = SA_RESTART;
  for (size_t i = 0; i < kJobSignalCount; ++i) {
    int signo = kJobSignals[i].signo;
    sigaction(signo, nullptr, &g_signals.old_job[i]);
    // Without job control (an ignored SIGTSTP) Ctrl-Z stays without effect.
    g_signals.job_installed[i] = signo != SIGTSTP || g_signals.old_job[i].sa_handler != SIG_IGN;
    if (g_signals.job_installed[i]) sigaction(signo, &action, nullptr);
  }
  return true;
}

void ReleaseTerminalSignals() {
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
  g_signals_claimed = false;
}

int SignalEventFd() { return g_signals.pipe[0]; }

int TakeSignalEvents() {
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

void NoteTerminalState(Undo what, bool on) {
  volatile sig_atomic_t& flag =
      what == Undo::kAltScreen ? g_signals.alt_screen : g_signals.cursor_hidden;
  flag = on ? 1 : 0;
}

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

void DrainTerminal(int fd) {
  while (tcdrain(fd) != 0 && errno == EINTR) {
  }
}

}  // namespace zelvane
