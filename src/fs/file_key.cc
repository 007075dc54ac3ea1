/*
 * Flattens a stat result into plain integers, so two looks at a file compare field by field.
 */
#include "fs/file_key.h"

#include <sys/stat.h>

namespace zelvane {

long long MTimeNs(const struct stat& st) {
  return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

FileKey KeyOfStat(const struct stat& st) {
  FileKey key;
  key.device = static_cast<uint64_t>(st.st_dev);
  key.inode = static_cast<uint64_t>(st.st_ino);
  key.size = static_cast<long long>(st.st_size);
  key.mtime_ns = MTimeNs(st);
  // Setting a file's times back restores mtime but not ctime, so this still shows the change.
  key.ctime_ns = static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
  return key;
}

}  // namespace zelvane
