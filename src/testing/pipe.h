// A pipe whose read end a thread drains, for the tests of what writes to a
// descriptor.
#ifndef ZELVANE_TESTING_PIPE_H_
#define ZELVANE_TESTING_PIPE_H_

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace zelvane {

// A pipe, its write end non-blocking or not; whatever reaches the read end
// is gathered by a thread until the write end closes.
class Pipe {
 public:
  explicit Pipe(bool non_blocking = true) {
    EXPECT_EQ(::pipe(fds_), 0);
    if (non_blocking) ::fcntl(fds_[1], F_SETFL, ::fcntl(fds_[1], F_GETFL) | O_NONBLOCK);
  }
  ~Pipe() {
    CloseWriteEnd();
    if (reader_.joinable()) reader_.join();
    ::close(fds_[0]);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  int write_end() const { return fds_[1]; }
  void StartReading() {
    reader_ = std::thread([this] {
      char buf[4096];
      ssize_t n;
      while ((n = ::read(fds_[0], buf, sizeof buf)) > 0) got_.append(buf, static_cast<size_t>(n));
    });
  }
  // All that arrived, once the write end is closed.
  const std::string& Got() {
    CloseWriteEnd();
    if (reader_.joinable()) reader_.join();
    return got_;
  }

 private:
  void CloseWriteEnd() {
    if (fds_[1] >= 0) ::close(fds_[1]);
    fds_[1] = -1;
  }
  int fds_[2] = {-1, -1};
  std::thread reader_;
  std::string got_;
};

}  // namespace zelvane

#endif  // ZELVANE_TESTING_PIPE_H_
