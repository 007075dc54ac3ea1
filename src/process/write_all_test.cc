#include "process/write_all.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "testing/pipe.h"

namespace zelvane {
namespace {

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

}  // namespace
}  // namespace zelvane
