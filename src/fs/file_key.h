// What the file layer tells of a file's state.
#ifndef ZELVANE_FS_FILE_KEY_H_
#define ZELVANE_FS_FILE_KEY_H_

#include <cstdint>

struct stat;

namespace zelvane {

// What the list screen shows of a message-base file.
struct FileStat {
  long long size = 0;
  long long mtime = 0;  // seconds since 1970, UTC
  // Its names in the file system: a replace gives only one of them the new file.
  long long links = 1;
};

// What tells one state of a file from another: a write, a truncate, a
// rename over it or a change of its links changes one of these.
struct FileKey {
  uint64_t device = 0;
  uint64_t inode = 0;
  long long size = -1;
  long long mtime_ns = 0;
  long long ctime_ns = 0;
  bool operator==(const FileKey& o) const {
    return device == o.device && inode == o.inode && size == o.size && mtime_ns == o.mtime_ns &&
           ctime_ns == o.ctime_ns;
  }
  bool operator!=(const FileKey& o) const { return !(*this == o); }
};

FileKey KeyOfStat(const struct stat& st);
// The time of last change, in nanoseconds since 1970.
long long MTimeNs(const struct stat& st);

}  // namespace zelvane

#endif  // ZELVANE_FS_FILE_KEY_H_
