/*
 * Makes file states by direct system calls and waits on the coarse clock until a file's last
 * change has settled.
 */
#include "testing/file_times.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fs/file_key.h"
#include "fs/file_trust.h"
#include "fs/files.h"

namespace zelvane {

void CopyTimes(const std::string& from, const std::string& to) {
  struct stat st;
  ASSERT_EQ(::stat(from.c_str(), &st), 0);
  // utimensat takes the access time first, then the modification time; the inode's own change time
  // still moves to now.
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, to.c_str(), times, 0), 0);
}

void WriteInPlace(const std::string& path, const std::string& bytes) {
  // With neither O_CREAT nor O_TRUNC, the file keeps its inode and length, and a missing one fails
  // the test.
  const int fd = ::open(path.c_str(), O_WRONLY);
  if (fd < 0) {
    ADD_FAILURE() << "cannot open " << path;
    return;
  }
  EXPECT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

bool SettledForTrust(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  struct stat st;
  const bool fine = fd >= 0 && KeepsFineTimes(fd) && ::fstat(fd, &st) == 0;
  if (fd >= 0) ::close(fd);
  // Ends before the loop, as st is filled only when every step succeeded.
  if (!fine) return false;
  while (!SettledBefore(KeyOfStat(st), CoarseNowNs())) ::usleep(1000);
  return true;
}

}  // namespace zelvane
