// The heap as the program sees it: the size of the largest free block, asked
// before each allocation. Unlimited, unless made with a budget (as tests do).
#ifndef ZELVANE_PROCESS_HEAP_H_
#define ZELVANE_PROCESS_HEAP_H_

#include <cstddef>
#include <limits>

namespace zelvane {

class Heap {
 public:
  static constexpr size_t kUnlimited = std::numeric_limits<size_t>::max();

  explicit Heap(size_t budget = kUnlimited) : free_(budget) {}

  size_t LargestFreeBlock() const { return free_; }
  // Records an allocation of `bytes` against the budget.
  void Take(size_t bytes) {
    if (free_ != kUnlimited) free_ = bytes > free_ ? 0 : free_ - bytes;
  }
  void Give(size_t bytes) {
    if (free_ != kUnlimited) free_ += bytes;
  }

 private:
  size_t free_;
};

}  // namespace zelvane

#endif  // ZELVANE_PROCESS_HEAP_H_
