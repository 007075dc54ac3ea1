/*
 * Runs the launcher, catches its standard output through a pipe and turns the one line it prints
 * into a Launched. Output does the spawning and reading for both Launch and Python.
 */
#include "launched.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>

extern char** environ;

namespace zelvane {
namespace {

constexpr const char kLauncher[] = ZELVANE_LAUNCH;

// What `argv` writes to its standard output, and its exit status.
std::string Output(const std::vector<std::string>& argv, int* status) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  int pipe_fds[2];
  *status = -1;
  // Close-on-exec leaves the child just the copy on descriptor 1, so the pipe ends once that is
  // closed.
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return "";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  pid_t pid;
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  std::string out;
  char chunk[4096];
  ssize_t n;
  // Read to the end before the wait: a child blocked on a full pipe would not exit.
  while ((n = ::read(pipe_fds[0], chunk, sizeof chunk)) != 0) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    out.append(chunk, static_cast<size_t>(n));
  }
  ::close(pipe_fds[0]);
  if (spawned != 0) return "";
  while (::waitpid(pid, status, 0) < 0 && errno == EINTR) {
  }
  return out;
}

}  // namespace

bool Launched::ExitedNormally() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

Launched Launch(const std::vector<std::string>& options, const std::vector<std::string>& program) {
  std::vector<std::string> argv = {kLauncher};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.emplace_back("--");
  argv.insert(argv.end(), program.begin(), program.end());
  int launcher_status;
  std::istringstream line(Output(argv, &launcher_status));
  Launched run;
  long long us;
  // "0 5120 1500 9000" gives status 0, 5120 KiB, and 1.5 and 9 ms. Without a line the defaults
  // stand: status -1, `ok` false.
  if (!(line >> run.status >> run.rss_kb)) return run;
  while (line >> us) run.ms.push_back(static_cast<double>(us) / 1000);
  // The launcher prints its line after a timed-out step too, but exits with 1, so figures can be
  // there while `ok` is false.
  run.ok = WIFEXITED(launcher_status) && WEXITSTATUS(launcher_status) == 0;
  return run;
}

const std::string& Python() {
  static const std::string python = [] {
    int status;
    // posix_spawn does not search PATH, so env finds python3.
    std::string path =
        Output({"/usr/bin/env", "python3", "-c", "import sys; print(sys.executable)"}, &status);
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
    return path;
  }();
  return python;
}

}  // namespace zelvane
