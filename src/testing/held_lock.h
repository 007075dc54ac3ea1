// The lock of a node's folder, held as another run of the program would hold
// it: a second open of the folder, locked exclusively.
#ifndef ZELVANE_TESTING_HELD_LOCK_H_
#define ZELVANE_TESTING_HELD_LOCK_H_

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

namespace zelvane {

class HeldLock {
 public:
  explicit HeldLock(const std::string& folder)
      : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY)) {
    EXPECT_GE(fd_, 0);
    EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0);
  }
  ~HeldLock() { ::close(fd_); }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

 private:
  int fd_;
};

}  // namespace zelvane

#endif  // ZELVANE_TESTING_HELD_LOCK_H_
