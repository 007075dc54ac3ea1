// launch [--pty] [--dir DIR] [--transcript FILE] [--timeout MS] [STEP...] -- PROGRAM [ARG...]
//
// Starts PROGRAM by posix_spawn, as a shell or cron starts it, and times it
// from just before the spawn: the benchmark process is big, and a program it
// forked itself would pay for its size. This one holds little, so that the
// peak resident set of its child (counted from the spawn on) is the child's.
//
// With --pty the program gets a pseudo-terminal of 80x25 as its standard
// input, output and error and as its controlling terminal, and the steps
// act on it in order:
//   --bytes N     waits until N bytes of output have come in all
//   --text TEXT   waits until TEXT has come, after what the steps before saw
//   --send HEX    sends the bytes HEX gives ("1b1b": two Escs)
// Without --pty the program reads /dev/null and writes to /dev/null.
//
// It waits for output and for the end without sleeping (a processor asleep
// in a wait takes milliseconds to wake on a virtual machine).
//
// Prints one line: the exit status as waitpid gives it, the child's peak
// resident set in KiB, then the microseconds from the spawn to the end of
// each step and to the program's end. --transcript keeps what the terminal
// showed. Status 1 when the program could not be started or a step timed out.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

extern char** environ;

namespace {

long long NowUs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

struct Step {
  char kind;  // 'b' bytes, 't' text, 's' send
  std::string arg;
};

std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(strtol(hex.substr(i, 2).c_str(), nullptr, 16));
  }
  return bytes;
}

int master = -1;
bool ended = false;
std::string output;

// One read of what is there within `timeout_ms`; false once the terminal's
// other end is closed by all (the master then reads EIO).
bool ReadSome(int timeout_ms) {
  if (ended) return false;
  struct pollfd fd = {master, POLLIN, 0};
  if (poll(&fd, 1, timeout_ms) <= 0) return true;
  char chunk[16384];
  ssize_t n = read(master, chunk, sizeof chunk);
  if (n < 0 && errno == EINTR) return true;
  if (n <= 0) {
    ended = true;
    return false;
  }
  output.append(chunk, static_cast<size_t>(n));
  return true;
}

// Looks without sleeping: a processor that sleeps in a wait takes
// milliseconds to wake on a virtual machine, which would be in every time.
template <typename Done>
bool ReadUntil(Done done, long long deadline) {
  while (!done()) {
    if (NowUs() > deadline || !ReadSome(0)) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  bool pty = false;
  const char* dir = nullptr;
  const char* transcript = nullptr;
  long timeout_ms = 60000;
  std::vector<Step> steps;
  int i = 1;
  for (; i < argc && strcmp(argv[i], "--") != 0; ++i) {
    const std::string opt = argv[i];
    if (opt == "--pty") {
      pty = true;
      continue;
    }
    if (i + 1 >= argc) return 2;
    const char* value = argv[++i];
    if (opt == "--dir") {
      dir = value;
    } else if (opt == "--transcript") {
      transcript = value;
    } else if (opt == "--timeout") {
      timeout_ms = atol(value);
    } else if (opt == "--bytes") {
      steps.push_back({'b', value});
    } else if (opt == "--text") {
      steps.push_back({'t', value});
    } else if (opt == "--send") {
      steps.push_back({'s', FromHex(value)});
    } else {
      return 2;
    }
  }
  if (i + 1 >= argc) return 2;
  char** program = argv + i + 1;

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  if (dir != nullptr) posix_spawn_file_actions_addchdir_np(&actions, dir);
  std::string slave;
  if (pty) {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return 1;
    slave = ptsname(master);
    // The size stays with the terminal while the master is open.
    int fd = open(slave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    struct winsize size = {};
    size.ws_row = 25;
    size.ws_col = 80;
    if (fd < 0 || ioctl(fd, TIOCSWINSZ, &size) != 0) return 1;
    close(fd);
    // A session of its own, whose leader's first terminal opened becomes its
    // controlling terminal.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    posix_spawn_file_actions_addopen(&actions, 0, slave.c_str(), O_RDWR, 0);
    posix_spawn_file_actions_adddup2(&actions, 0, 1);
    posix_spawn_file_actions_adddup2(&actions, 0, 2);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  output.reserve(1 << 16);

  const long long start = NowUs();
  const long long deadline = start + timeout_ms * 1000;
  pid_t pid;
  if (posix_spawn(&pid, program[0], &actions, &attr, program, environ) != 0) return 1;
  std::vector<long long> times;
  bool ok = true;
  size_t seen = 0;  // where the next --text is looked for
  for (const Step& step : steps) {
    if (!pty) break;
    if (step.kind == 'b') {
      const size_t count = static_cast<size_t>(atol(step.arg.c_str()));
      ok = ReadUntil([&] { return output.size() >= count; }, deadline);
      seen = output.size();
    } else if (step.kind == 't') {
      ok = ReadUntil([&] { return output.find(step.arg, seen) != std::string::npos; }, deadline);
      if (ok) seen = output.find(step.arg, seen) + step.arg.size();
    } else {
      ok = write(master, step.arg.data(), step.arg.size()) == static_cast<ssize_t>(step.arg.size());
    }
    if (!ok) break;
    times.push_back(NowUs() - start);
  }
  if (pty && ok) {
    ok = ReadUntil([] { return ended; }, deadline) || ended;
  }
  if (!ok) kill(pid, SIGKILL);
  int status = 0;
  struct rusage usage;
  pid_t waited;
  while ((waited = wait4(pid, &status, WNOHANG, &usage)) == 0) {
    if (ok && NowUs() > deadline) {
      ok = false;
      kill(pid, SIGKILL);
    }
  }
  if (waited != pid) return 1;
  times.push_back(NowUs() - start);
  if (transcript != nullptr) {
    FILE* out = fopen(transcript, "wb");
    if (out == nullptr || fwrite(output.data(), 1, output.size(), out) != output.size()) return 1;
    fclose(out);
  }
  printf("%d %ld", status, usage.ru_maxrss);
  for (long long t : times) printf(" %lld", t);
  printf("\n");
  return ok ? 0 : 1;
}
