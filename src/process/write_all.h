// The one way bytes go out to a descriptor: a write cut short by a signal,
// or one that took part of the bytes, goes on with the rest.
#ifndef ZELVANE_PROCESS_WRITE_ALL_H_
#define ZELVANE_PROCESS_WRITE_ALL_H_

#include <cstddef>

namespace zelvane {

// What a write does on a non-blocking descriptor that takes nothing for now.
enum class WhenFull { kGiveUp, kWait };

// Writes the `size` bytes at `data`; the count written, fewer only when the
// descriptor takes no more (errno then tells why, where the system said).
// It uses write(2) and poll(2) alone, so a signal handler may call it.
size_t WriteAll(int fd, const char* data, size_t size, WhenFull full = WhenFull::kGiveUp);

}  // namespace zelvane

#endif  // ZELVANE_PROCESS_WRITE_ALL_H_
