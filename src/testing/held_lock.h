// The lock of a node's folder, held as another run of the program would hold
// it: a second open of the folder, locked exclusively; and a console whose
// other run takes it and lets it go on its clock.
#ifndef ZELVANE_TESTING_HELD_LOCK_H_
#define ZELVANE_TESTING_HELD_LOCK_H_

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <utility>

#include "testing/scripted_console.h"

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

// The console of a run that meets another run on the lock of `folder`: the
// other run takes it when this run reads its first Esc (or at once, with
// HoldNow) and gives it back once the console's clock reaches `free_at_ms`
// (never, when that is negative).
class OtherRunConsole : public ScriptedConsole {
 public:
  OtherRunConsole(std::string folder, long free_at_ms)
      : folder_(std::move(folder)), free_at_ms_(free_at_ms) {}
  void HoldNow() {
    taken_ = true;
    other_.emplace(folder_);
  }
  bool holds() const { return other_.has_value(); }

  uint8_t ReadKey() override {
    const uint8_t key = ScriptedConsole::ReadKey();
    if (key == kEsc && !taken_) HoldNow();
    return key;
  }
  bool WaitForKey(int milliseconds) override {
    const bool key = ScriptedConsole::WaitForKey(milliseconds);
    if (free_at_ms_ >= 0 && now_ms() >= free_at_ms_) other_.reset();
    return key;
  }

 private:
  std::string folder_;
  long free_at_ms_;
  bool taken_ = false;
  std::optional<HeldLock> other_;
};

}  // namespace zelvane

#endif  // ZELVANE_TESTING_HELD_LOCK_H_
