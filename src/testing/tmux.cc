/*
 * Drives a command in a tmux pane through the tmux client, one shell command line for each
 * request. The constructor makes a temporary folder that holds the command's exit status, the
 * recording of its output and the file that lets it start; the folder's name also names the
 * server's socket. Type and Press send input, Lines and Query read the pane's state, and the
 * waiting methods poll these reads. The destructor stops the server and removes the folder.
 */
#include "testing/tmux.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace zelvane {
namespace {

constexpr char kSession[] = "zelvane";
constexpr char kPath[] = "/usr/local/bin:/usr/bin:/bin";

// Quotes one word for sh.
std::string Quote(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) {
    if (c == '\'') {
      // A single quote cannot stand inside single quotes: close them, add an escaped quote, open
      // them again. The word it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// Runs a shell command line; returns its standard output.
std::string Shell(const std::string& command, bool* ok) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) output.append(buf, n);
  }
  int status = pipe ? pclose(pipe) : -1;
  // Success needs a normal exit with status 0; a failed popen or a death by signal counts as
  // failure.
  if (ok) *ok = status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return output;
}

std::string Trim(std::string text) {
  // For a text of blanks alone the search gives npos, and npos + 1 wraps to 0, so the whole text
  // is erased.
  text.erase(text.find_last_not_of(" \n") + 1);
  return text;
}

}  // namespace

bool PollUntil(const std::function<bool()>& check, int timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  // The check comes before the clock, so it is made at least once, even with a timeout of 0, and
  // once more after the last sleep.
  while (!check()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return true;
}

pid_t FindProcess(const std::string& binary, const std::string& cwd) {
  char resolved[PATH_MAX];
  // /proc/<pid>/exe links to the resolved path, so binary is resolved before comparing. cwd is
  // compared as given and must already be absolute and free of symbolic links.
  if (!realpath(binary.c_str(), resolved)) return -1;
  std::error_code ec;
  // An error in opening or advancing the iterator makes it the end iterator, so the loop finishes
  // and the result is -1.
  for (auto it = std::filesystem::directory_iterator("/proc", ec);
       it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const std::filesystem::path& entry = it->path();
    std::string name = entry.filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // A link that cannot be read, as when the process has just ended or belongs to another user,
    // gives an empty path and matches nothing.
    if (std::filesystem::read_symlink(entry / "exe", ec).string() != resolved) continue;
    if (std::filesystem::read_symlink(entry / "cwd", ec).string() != cwd) continue;
    return static_cast<pid_t>(std::stol(name));
  }
  return -1;
}

bool Tmux::Available() {
  bool ok = false;
  Shell("tmux -V >/dev/null 2>&1", &ok);
  return ok;
}

Tmux::Tmux(const std::vector<std::string>& argv, const std::string& work_dir, int cols, int rows)
    : rows_(rows) {
  char dir[] = "/tmp/zelvane-tmux-XXXXXX";
  if (mkdtemp(dir)) state_dir_ = dir;
  // mkdtemp makes the folder's name unique, so tests running at the same time each talk to a
  // server of their own.
  socket_ = std::filesystem::path(state_dir_).filename().string();
  status_file_ = state_dir_ + "/status";

  // When cd fails, the && skips the command, and the status recorded below is that of cd.
  std::string command = "cd " + Quote(work_dir) +
                        " && env -i TERM=xterm-256color LANG=C.UTF-8 HOME=" + Quote(work_dir) +
                        " PATH=" + kPath;
  for (const std::string& arg : argv) command += " " + Quote(arg);
  // The status appears at once, complete; the pane then stays as left.
  command += "; echo $? > " + Quote(status_file_ + ".new") + " && mv " +
             Quote(status_file_ + ".new") + " " + Quote(status_file_) + "; exec sleep 100000";
  output_file_ = state_dir_ + "/output";
  const std::string go = state_dir_ + "/go";
  // The wrapper spins until the go file exists. That file is made only after the tmux call that
  // sets up pipe-pane has returned, so the command's first bytes are recorded too.
  command = "while [ ! -e " + Quote(go) + " ]; do sleep 0.01; done; " + command;
  // Each tmux command starts a line.
  // clang-format off
  Run({"set-option", "-g", "default-shell", "/bin/sh", ";",
       "set-option", "-g", "remain-on-exit", "on", ";",
       "new-session", "-d", "-s", kSession, "-x", std::to_string(cols), "-y", std::to_string(rows),
       "-c", work_dir, command, ";",
       "pipe-pane", "-O", "-t", kSession, "cat > " + Quote(output_file_)});
  // clang-format on
  std::ofstream(go).put('\n');
}

Tmux::~Tmux() {
  // The server goes first, since the pane's recording writes into the folder removed next.
  Run({"kill-server"});
  std::error_code ignored;
  if (!state_dir_.empty()) std::filesystem::remove_all(state_dir_, ignored);
}

std::string Tmux::Run(const std::vector<std::string>& args, bool* ok) const {
  std::string command =
      std::string("env -i PATH=") + kPath + " LANG=C.UTF-8 tmux -f /dev/null -L " + Quote(socket_);
  // A bare ";" is escaped for the shell but reaches tmux as its separator between commands; this
  // lets the constructor set options and open the session in one call. Every other argument is
  // quoted as one word.
  for (const std::string& arg : args)
    command += " " + (arg == ";" ? std::string("\\;") : Quote(arg));
  return Shell(command + " 2>/dev/null", ok);
}

std::string Tmux::Query(const std::string& format) const {
  return Trim(Run({"display-message", "-p", "-t", kSession, format}));
}

// With -l a text such as "Enter" is typed as letters, not pressed as a key; -- lets the text begin
// with a dash.
void Tmux::Type(const std::string& text) { Run({"send-keys", "-t", kSession, "-l", "--", text}); }

void Tmux::Press(const std::vector<std::string>& keys) {
  std::vector<std::string> args = {"send-keys", "-t", kSession};
  args.insert(args.end(), keys.begin(), keys.end());
  Run(args);
}

std::vector<std::string> Tmux::Lines(bool colours) const {
  std::vector<std::string> args = {"capture-pane", "-p", "-t", kSession};
  if (colours) args.emplace_back("-e");
  std::istringstream captured(Run(args));
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(captured, line) && static_cast<int>(lines.size()) < rows_) {
    // Only plain rows are trimmed here; rows with colours keep their blanks.
    if (!colours) line.erase(line.find_last_not_of(' ') + 1);
    lines.push_back(line);
  }
  // Exactly rows_ rows come back: a short or failed capture is filled up with empty ones.
  lines.resize(static_cast<size_t>(rows_));
  return lines;
}

std::string Tmux::Screen(bool colours) const {
  std::string screen;
  for (const std::string& line : Lines(colours)) screen += line + "\n";
  return screen;
}

bool Tmux::WaitFor(const std::string& text, int timeout_ms) const {
  return PollUntil([&] { return Screen().find(text) != std::string::npos; }, timeout_ms);
}

// The wrapper renames a finished file to this name, so its existence alone means the status can be
// read.
bool Tmux::Exited() const { return access(status_file_.c_str(), F_OK) == 0; }

bool Tmux::WaitForExit(int timeout_ms) const {
  return PollUntil([&] { return Exited(); }, timeout_ms);
}

int Tmux::ExitStatus() const {
  std::ifstream file(status_file_);
  // While the file is missing the stream has already failed, and the extraction leaves -1 in
  // place.
  int status = -1;
  file >> status;
  return status;
}

std::string Tmux::Output() const {
  std::ifstream file(output_file_, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string Tmux::PaneTty() const { return Query("#{pane_tty}"); }

void Tmux::Resize(int cols, int rows) {
  Run({"resize-window", "-t", kSession, "-x", std::to_string(cols), "-y", std::to_string(rows)});
  // Lines cuts and pads to rows_, so it has to follow the window's height.
  rows_ = rows;
}

void Tmux::Hangup() { Run({"kill-session", "-t", kSession}); }

bool Tmux::AlternateScreen() const { return Query("#{alternate_on}") == "1"; }

bool Tmux::CursorVisible() const { return Query("#{cursor_flag}") == "1"; }

std::string Tmux::PaneTitle() const { return Query("#{pane_title}"); }

}  // namespace zelvane
