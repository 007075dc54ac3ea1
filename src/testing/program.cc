/*
 * Runs a program in a forked child with its standard streams on files, and turns the way it ended
 * into one number. StartProgram forks; the child sets itself up in Become and does not return from
 * it. WaitProgram reaps the child by the id StartProgram gave, so an id is good for one wait.
 * TreeOf reads a folder into a map, which can be compared before and after a run.
 */
#include "testing/program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "testing/fixture.h"

namespace zelvane {
namespace {

// In the child: sets up its files and limit and becomes the program.
[[noreturn]] void Become(const ProgramRun& run) {
  std::vector<char*> argv;
  for (const std::string& arg : run.argv) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  ::setsid();
  char go;
  // The gate comes before the opens, so a run held back has not yet truncated its output files.
  // End of file on the gate gives up with 126.
  if (run.gate >= 0 && ::read(run.gate, &go, 1) != 1) ::_exit(126);
  // Opened before chdir: relative paths here start from the caller's folder, but a relative
  // argv[0] starts from work_dir.
  int in = ::open(run.in.c_str(), O_RDONLY);
  int out = ::open(run.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int err = ::open(run.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0 || err < 0 || ::chdir(run.work_dir.c_str()) != 0) ::_exit(126);
  ::dup2(in, 0);
  ::dup2(out, 1);
  ::dup2(err, 2);
  // The program's own handling is what is tested, not what the test inherited.
  ::signal(SIGXFSZ, SIG_DFL);
  if (run.file_size_limit >= 0) {
    struct rlimit limit {};
    // The hard limit drops too, so an unprivileged program cannot raise the soft one again.
    limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(run.file_size_limit);
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
  }
  ::execv(argv[0], argv.data());
  ::_exit(127);
}

}  // namespace

int RunProgram(const ProgramRun& run) { return WaitProgram(StartProgram(run)); }

pid_t StartProgram(const ProgramRun& run) {
  pid_t pid = ::fork();
  if (pid == 0) Become(run);
  return pid;
}

int WaitProgram(pid_t pid) {
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  // A child ended by SIGKILL (9) gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Tree TreeOf(const std::string& dir) {
  Tree tree;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    // For dir "/tmp/a", "/tmp/a/b/c" becomes "b/c"; dir must not end in a slash.
    std::string name = entry.path().string().substr(dir.size() + 1);
    tree[name] = entry.is_regular_file() ? ReadFile(entry.path().string()) : "(folder)";
  }
  return tree;
}

}  // namespace zelvane
