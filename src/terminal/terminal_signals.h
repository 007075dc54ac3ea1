// The signals of a terminal run. Those that end the program (Ctrl-C, kill,
// hang-up, quit) restore the terminal in their handler and exit; the
// job-control ones (a resize, Ctrl-Z, a continue) are only reported, through
// a pipe, for the console's key loop to act on between two complete writes.
// One console at a time claims them.
#ifndef ZELVANE_TERMINAL_TERMINAL_SIGNALS_H_
#define ZELVANE_TERMINAL_TERMINAL_SIGNALS_H_

#include <signal.h>
#include <termios.h>

namespace zelvane {

// The sequences that undo what the console changed on the terminal, sent by
// the console and by the handler alike.
inline constexpr char kLeaveAltScreen[] = "\x1b[?1049l";
inline constexpr char kShowCursor[] = "\x1b[?25h";
inline constexpr char kResetColors[] = "\x1b[0m";

// What TakeSignalEvents reports, as bits.
enum SignalEvent { kResized = 1, kStopAsked = 2, kContinued = 4 };

// Terminal states the ending handler has to undo.
enum class Undo { kAltScreen, kHiddenCursor };

// Installs the handlers, unless another console holds them: false then.
// `out_fd` gets the restore sequences (-1: none); `termios_fd` gets `termios`
// back (-1: left alone).
bool ClaimTerminalSignals(int out_fd, int termios_fd, const struct termios& termios);
// Puts back the handlers found at the claim.
void ReleaseTerminalSignals();
// The pipe's end to poll for reported signals; -1 when there is none.
int SignalEventFd();
// Empties the pipe; the events it held.
int TakeSignalEvents();
// Tells the ending handler that a state is now on the terminal, or off.
void NoteTerminalState(Undo what, bool on);
// Stops the process as the default action of SIGTSTP does, until SIGCONT.
void StopHere();
// Waits until the terminal has taken every byte written: a change of modes
// may otherwise drop what is still on its way, the restore sequences too.
void DrainTerminal(int fd);

// Every signal a handler of ours catches: held back around a state change,
// so that the change and the handler's flag of it go together.
sigset_t HandledSignals();

}  // namespace zelvane

#endif  // ZELVANE_TERMINAL_TERMINAL_SIGNALS_H_
