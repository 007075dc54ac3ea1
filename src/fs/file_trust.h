// When a file's key, kept from a whole read, may stand for its content: a
// later look at the key by name then tells whether the file still holds what
// was read, without reading it again.
#ifndef ZELVANE_FS_FILE_TRUST_H_
#define ZELVANE_FS_FILE_TRUST_H_

#include "fs/file_key.h"

namespace zelvane {

// The coarse clock, in nanoseconds since 1970: the clock the kernel stamps
// file times from.
long long CoarseNowNs();
// How far apart the kernel's file time stamps may lie: twice the coarse
// clock's step (its resolution; watched where the system tells none), asked
// once and kept for the process.
long long TimestampTickNs();
// Whether a file whose key is `key` was last changed in time before a read
// that started at `read_ns` to be told from any change after it: the later
// of its two times lies more than the time stamps' granularity before the
// read (2 s where the times carry no nanoseconds).
bool SettledBefore(const FileKey& key, long long read_ns);

}  // namespace zelvane

#endif  // ZELVANE_FS_FILE_TRUST_H_
