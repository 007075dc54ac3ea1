#include "process/write_all.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <ostream>
#include <string>
#include <thread>

#include "process/descriptor_buffer.h"

namespace zelvane {
namespace {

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

// More than a pipe holds: a full pipe either ends the write or is waited on.
TEST(WriteAll, AFullDescriptorEndsTheWriteOrIsWaitedOn) {
  const std::string bytes(1 << 20, 'x');
  {
    Pipe pipe;
    const size_t sent = WriteAll(pipe.write_end(), bytes.data(), bytes.size());
    EXPECT_LT(sent, bytes.size());
    EXPECT_EQ(errno, EAGAIN);
  }
  Pipe pipe;
  pipe.StartReading();
  EXPECT_EQ(WriteAll(pipe.write_end(), bytes.data(), bytes.size(), WhenFull::kWait), bytes.size());
  EXPECT_EQ(pipe.Got(), bytes);
}

TEST(WriteAll, AClosedDescriptorTakesNothing) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[1]);
  EXPECT_EQ(WriteAll(fds[1], "abc", 3), 0u);
  EXPECT_EQ(errno, EBADF);
  ::close(fds[0]);
}

// The buffer's own block is smaller than what goes through it; every byte
// arrives, in order, once the stream is flushed.
TEST(DescriptorBuffer, PassesOnEveryByteInOrder) {
  Pipe pipe(false);
  pipe.StartReading();
  std::string sent;
  for (int i = 0; i < 20000; ++i) sent += std::to_string(i) + "\n";
  {
    DescriptorBuffer buffer(pipe.write_end());
    std::ostream out(&buffer);
    out << sent;
    out.flush();
    EXPECT_TRUE(out.good());
  }
  EXPECT_EQ(pipe.Got(), sent);
}

}  // namespace
}  // namespace zelvane
