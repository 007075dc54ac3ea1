// A kernel lock that two runs meet on, held on the folder of the file they
// change: it leaves no file behind, the kernel gives it back when a run dies,
// and a rename of the file does not move it. Kept on purpose: anyone who can
// read the folder can hold it.
#ifndef ZELVANE_FS_FILE_LOCK_H_
#define ZELVANE_FS_FILE_LOCK_H_

#include "fs/folder_handle.h"

namespace zelvane {

enum class LockResult {
  kLocked,
  // Another run holds it, and kept it for the whole wait.
  kBusy,
  // The file system refuses locks (some network ones do): the run goes on
  // without one, after a warning.
  kRefused,
  // The name names no file (it is empty or holds a NUL byte): there is
  // nothing to lock, and nothing will be changed.
  kNoFile,
  // The folder is not there, or a name on its way is no folder: so is the
  // file.
  kNoFolder,
  // The folder could not be opened, or the lock failed, for any other
  // reason: no change may be made.
  kFailed,
};

// What a failed open of the folder means, by the system's reason.
LockResult FolderOpenFailure(int error);
// What a failed flock means, by the system's reason: only the refusals of a
// file system that knows no locks let a run go on without one.
LockResult FlockFailure(int error);

// The locked folder held open: closing it gives the lock back.
class FileLock {
 public:
  // Takes over the locked folder's descriptor (Files::Lock takes the lock).
  void Hold(int fd) { folder_.Hold(fd, ""); }
  void Release() { folder_.Release(); }
  bool held() const { return folder_.held(); }

 private:
  FolderHandle folder_;
};

}  // namespace zelvane

#endif  // ZELVANE_FS_FILE_LOCK_H_
