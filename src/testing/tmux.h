// End-to-end test support: runs a command in a detached 80x25 tmux pane of a
// private tmux server, types into it and reads its screen back.
//
// The command runs in a clean environment (TERM=xterm-256color, LANG=C.UTF-8)
// under a small shell wrapper that records its exit status and then keeps the
// pane open, so the terminal state the command left behind (alternate
// screen, cursor) can still be read after it has exited. Everything the pane
// is sent is recorded too; the command starts once the recording runs.
#ifndef ZELVANE_TESTING_TMUX_H_
#define ZELVANE_TESTING_TMUX_H_

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace zelvane {

// Asks `check` every 25 ms until it holds; false when timeout_ms ran out first.
bool PollUntil(const std::function<bool()>& check, int timeout_ms = 10000);

// A process running `binary` (an absolute path) in the folder `cwd`; -1 when
// there is none.
pid_t FindProcess(const std::string& binary, const std::string& cwd);

class Tmux {
 public:
  static bool Available();

  // Starts argv[0] with its arguments in the folder work_dir.
  Tmux(const std::vector<std::string>& argv, const std::string& work_dir, int cols = 80,
       int rows = 25);
  ~Tmux();
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  // Types text literally.
  void Type(const std::string& text);
  // Presses keys by tmux name: Down, PgDn, Home, End, Escape, DC, Space, Enter, y...
  void Press(const std::vector<std::string>& keys);

  // The screen as its rows, trailing blanks removed; with colours, the rows
  // carry the escape sequences that produce them.
  std::vector<std::string> Lines(bool colours = false) const;
  // The rows joined with "\n".
  std::string Screen(bool colours = false) const;
  // Polls the screen until it shows text; false when timeout_ms ran out.
  bool WaitFor(const std::string& text, int timeout_ms = 10000) const;

  bool Exited() const;
  // Polls until the command has exited; false when timeout_ms ran out.
  bool WaitForExit(int timeout_ms = 10000) const;
  // The command's exit status (128 + signal number when a signal ended it);
  // -1 while it runs.
  int ExitStatus() const;

  // Everything the pane was sent, from the command's start on.
  std::string Output() const;
  // The pane's terminal device, such as /dev/pts/3.
  std::string PaneTty() const;
  void Resize(int cols, int rows);
  // Closes the pane's terminal, as a dropped ssh session does: the processes
  // on it get SIGHUP, and no exit status is recorded.
  void Hangup();

  bool AlternateScreen() const;
  bool CursorVisible() const;
  // The pane's title, as a title string (OSC 0 or 2) last set it.
  std::string PaneTitle() const;

 private:
  // Runs one tmux command on this server and returns what it printed.
  std::string Run(const std::vector<std::string>& args, bool* ok = nullptr) const;
  std::string Query(const std::string& format) const;

  std::string socket_;
  std::string state_dir_;
  std::string status_file_;
  std::string output_file_;
  int rows_;
};

}  // namespace zelvane

#endif  // ZELVANE_TESTING_TMUX_H_
