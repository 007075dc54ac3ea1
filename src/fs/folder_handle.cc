/*
 * Gives a held folder's descriptor back to the system.
 */
#include "fs/folder_handle.h"

#include <unistd.h>

namespace zelvane {

void FolderHandle::Release() {
  if (fd_ >= 0) ::close(fd_);
  // A second call then closes nothing.
  fd_ = -1;
}

}  // namespace zelvane
