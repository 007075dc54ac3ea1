/*
 * Repeats write until every byte is out or the descriptor refuses, polling in between if asked to
 * wait.
 */
#include "process/write_all.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace zelvane {
namespace {

// Waits until fd takes output; false when it never will.
bool AwaitWritable(int fd) {
  struct pollfd out = {fd, POLLOUT, 0};
  for (;;) {
    int ready = poll(&out, 1, -1);
    if (ready < 0 && errno == EINTR) continue;
    // An error or hang-up beside POLLOUT still counts as never, so the write loop ends.
    return ready > 0 && (out.revents & POLLOUT) != 0 &&
           (out.revents & (POLLERR | POLLHUP | POLLNVAL)) == 0;
  }
}

}  // namespace

size_t WriteAll(int fd, const char* data, size_t size, WhenFull full) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN && full == WhenFull::kWait && AwaitWritable(fd)) continue;
    if (n <= 0) break;
    // If 3 of 10 bytes went out, the next write starts at data + 3 with 7 left.
    done += static_cast<size_t>(n);
  }
  return done;
}

}  // namespace zelvane
