// The limits of the area list: how many areas it holds and what each costs
// the heap.
#ifndef ZELVANE_RUN_LIMITS_H_
#define ZELVANE_RUN_LIMITS_H_

#include <cstddef>

namespace zelvane {

constexpr int kMaxAreas = 8000;
// What one area record is counted as against the heap.
constexpr size_t kAreaRecordBytes = 257;
// Loading stops when the largest free block is this small or smaller.
constexpr size_t kAreaMemoryFloor = 260;

}  // namespace zelvane

#endif  // ZELVANE_RUN_LIMITS_H_
