/*
 * Runs a program on a pseudo-terminal and collects what it sends. Start forks the child onto the
 * slave end and keeps the master; the reading methods all go through ReadSome, which appends to
 * one buffer that is never cleared. The end of output, once seen, is remembered, while the child's
 * exit is collected separately by Wait.
 */
#include "pty_child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace zelvane {

PtyChild::~PtyChild() {
  // Wait resets pid_ to -1, so a child already collected is not signalled again; kill with -1
  // would reach every process it may signal.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    Wait();
  }
  if (master_ >= 0) ::close(master_);
}

bool PtyChild::Start(const std::vector<std::string>& argv, const std::string& dir) {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return false;
  const char* slave = ::ptsname(master_);
  if (slave == nullptr) return false;
  const std::string slave_path = slave;
  std::vector<char*> args;
  // Built before the fork, since allocating memory is not async-signal-safe.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_ = ::fork();
  if (pid_ < 0) return false;
  if (pid_ == 0) {
    // Only async-signal-safe calls from here on.
    ::setsid();
    int fd = ::open(slave_path.c_str(), O_RDWR);
    // A failure in the child shows up only as exit status 127; Start has already returned true.
    if (fd < 0) ::_exit(127);
    ::ioctl(fd, TIOCSCTTY, 0);
    struct winsize size = {};
    size.ws_row = 25;
    size.ws_col = 80;
    ::ioctl(fd, TIOCSWINSZ, &size);
    ::dup2(fd, 0);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    if (fd > 2) ::close(fd);
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  return true;
}

bool PtyChild::ReadSome(int timeout_ms) {
  if (ended_) return false;
  struct pollfd fd = {master_, POLLIN, 0};
  int ready = ::poll(&fd, 1, timeout_ms);
  if (ready < 0 && errno == EINTR) return true;
  // A timeout also returns true, so callers must look at the output's size or the clock.
  if (ready <= 0) return true;
  char chunk[65536];
  ssize_t n = ::read(master_, chunk, sizeof chunk);
  if (n < 0 && errno == EINTR) return true;
  // Once every holder of the terminal's other end has closed it, the
  // master reads EIO.
  if (n <= 0) {
    ended_ = true;
    return false;
  }
  output_.append(chunk, static_cast<size_t>(n));
  return true;
}

bool PtyChild::ReadUntil(size_t count, int timeout_ms) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (output_.size() < count) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // The cast drops fractions of a millisecond; the added 1 keeps poll from waking just short of
    // the deadline.
    if (left.count() <= 0 || !ReadSome(static_cast<int>(left.count()) + 1)) return false;
  }
  return true;
}

void PtyChild::ReadUntilQuiet(int quiet_ms) {
  for (;;) {
    size_t before = output_.size();
    // The quiet time starts anew after each chunk, with no limit on the total.
    if (!ReadSome(quiet_ms) || output_.size() == before) return;
  }
}

bool PtyChild::ReadToEnd(int timeout_ms) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!ended_) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    ReadSome(static_cast<int>(left.count()) + 1);
  }
  return true;
}

bool PtyChild::Send(std::string_view bytes) {
  return ::write(master_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

int PtyChild::Wait() {
  int status = -1;
  // Gives -1 when there is no child or it was already collected. It reads no output, so a child
  // blocked on a full terminal would not end.
  if (pid_ <= 0) return status;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  return status;
}

}  // namespace zelvane
