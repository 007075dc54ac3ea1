#include "fs/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace zelvane {
namespace {

constexpr int kRetryMs = 20;

void SleepMs(int ms) {
  timespec pause{ms / 1000, (ms % 1000) * 1000000L};
  while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

}  // namespace

LockResult FolderOpenFailure(int error) {
  return error == ENOENT || error == ENOTDIR ? LockResult::kNoFolder : LockResult::kFailed;
}

LockResult FlockFailure(int error) {
  switch (error) {
    case EWOULDBLOCK:
      return LockResult::kBusy;
    // No reason at all (a fault plan's) is taken for a refusal.
    case 0:
    case EOPNOTSUPP:
    case ENOLCK:
    case EINVAL:
      return LockResult::kRefused;
    default:
      return LockResult::kFailed;
  }
}

LockResult FileLock::Take(const std::string& os_dir, int wait_ms, int* error) {
  Release();
  *error = 0;
  int fd = ::open(os_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    *error = errno;
    return FolderOpenFailure(*error);
  }
  for (int waited = 0;; waited += kRetryMs) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      fd_ = fd;
      return LockResult::kLocked;
    }
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK || waited >= wait_ms) break;
    SleepMs(kRetryMs);
  }
  const int failed = errno;
  ::close(fd);
  const LockResult result = FlockFailure(failed);
  *error = result == LockResult::kBusy ? 0 : failed;
  return result;
}

void FileLock::Release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace zelvane
