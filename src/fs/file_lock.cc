#include "fs/file_lock.h"

#include <cerrno>

namespace zelvane {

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

}  // namespace zelvane
