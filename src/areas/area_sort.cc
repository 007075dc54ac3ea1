#include "areas/area_sort.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "echoarea/area_line.h"

namespace zelvane {
namespace {

// Why this gives the exchange sort's order. Pass I brings the first
// occurrence of the least tag of slots I..n to slot I, and each strict
// running minimum met on the way moves to the slot of the next one. Records
// with tags above t never decide where records of tag t go, so look only at
// tags <= t: a record of tag t moves only when it heads the unsorted part,
// and then to the slot of the first smaller tag, behind the other t records
// in front of it. So, reading the file order, the t records form a queue that
// turns by one for every smaller tag met after the first of them; once no
// smaller tag is left the queue stays as it is.

// The bytes of a tag held in one number of its key.
constexpr size_t kKeyBytes = 8;

// One tag as the sort sees it. The key holds the ranks of the tag's first
// bytes after the prefix that all tags share, first byte highest, zeros past
// its end: keys that differ order their tags as the bytes do, so most
// comparisons never read the line. Ranks are a permutation of the bytes, so
// the shared prefix is the same in bytes and ranks, and only the zero byte
// ranks zero.
struct TagKey {
  uint64_t high;
  uint64_t low;
  uint32_t size;
  uint32_t index;
};

// Tag order over keys; the tags themselves are read only when keys are equal.
class TagOrder {
 public:
  TagOrder(const std::vector<std::string_view>& tags, const ByteRanks& ranks)
      : tags_(tags),
        shared_(SharedPrefix(tags)),
        ranks_(ranks),
        byte_order_(ranks == ByteOrderRanks()) {}

  // In file order.
  std::vector<TagKey> Keys() const {
    std::vector<TagKey> keys;
    keys.reserve(tags_.size());
    for (size_t i = 0; i < tags_.size(); ++i) keys.push_back(KeyOf(i));
    return keys;
  }
  // Equal keys of tags no longer than the key reaches differ at most in
  // trailing zero bytes, so the shorter is the lesser.
  int Compare(const TagKey& a, const TagKey& b) const {
    if (a.high != b.high) return a.high < b.high ? -1 : 1;
    if (a.low != b.low) return a.low < b.low ? -1 : 1;
    const size_t reach = shared_ + 2 * kKeyBytes;
    if (a.size <= reach && b.size <= reach) return a.size == b.size ? 0 : a.size < b.size ? -1 : 1;
    return CompareRest(tags_[a.index].substr(shared_), tags_[b.index].substr(shared_));
  }
  bool Less(const TagKey& a, const TagKey& b) const { return Compare(a, b) < 0; }

 private:
  static size_t SharedPrefix(const std::vector<std::string_view>& tags) {
    if (tags.empty()) return 0;
    std::string_view shared = tags[0];
    for (std::string_view tag : tags) {
      if (tag.size() >= shared.size() && tag.compare(0, shared.size(), shared) == 0) continue;
      size_t size = 0;
      while (size < tag.size() && size < shared.size() && tag[size] == shared[size]) ++size;
      shared = shared.substr(0, size);
    }
    return shared.size();
  }
  int CompareRest(std::string_view a, std::string_view b) const {
    if (byte_order_) return a.compare(b);
    const size_t size = std::min(a.size(), b.size());
    for (size_t i = 0; i < size; ++i) {
      const uint8_t ra = ranks_[static_cast<uint8_t>(a[i])];
      const uint8_t rb = ranks_[static_cast<uint8_t>(b[i])];
      if (ra != rb) return ra < rb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
  }
  TagKey KeyOf(size_t index) const {
    std::string_view rest = tags_[index].substr(shared_);
    unsigned char bytes[2 * kKeyBytes] = {};
    const size_t size = std::min(rest.size(), sizeof bytes);
    if (size > 0) std::memcpy(bytes, rest.data(), size);
    if (!byte_order_) {
      for (size_t i = 0; i < size; ++i) bytes[i] = ranks_[bytes[i]];
    }
    return {Number(bytes), Number(bytes + kKeyBytes), static_cast<uint32_t>(tags_[index].size()),
            static_cast<uint32_t>(index)};
  }
  // Written out, so that the compiler reads it as one load.
  static uint64_t Number(const unsigned char* b) {
    return uint64_t{b[0]} << 56 | uint64_t{b[1]} << 48 | uint64_t{b[2]} << 40 |
           uint64_t{b[3]} << 32 | uint64_t{b[4]} << 24 | uint64_t{b[5]} << 16 |
           uint64_t{b[6]} << 8 | uint64_t{b[7]};
  }

  const std::vector<std::string_view>& tags_;
  const size_t shared_;
  const ByteRanks& ranks_;
  const bool byte_order_;
};

// A merge sort of the keys by tag, equal tags in file order, that counts for
// each tag how many tags before it in the file are smaller or equal: every
// such pair meets once, the earlier one in the left run, so a record taken
// from the right run adds the left records already taken. Each merge works in
// place and moves only the shorter run aside, so the block it takes is half
// the keys, not a second copy of them: the keys are the largest blocks the
// screen run holds while it sorts.
class CountingSort {
 public:
  CountingSort(const TagOrder& order, std::vector<TagKey>& keys)
      : order_(order), keys_(keys), before_(keys.size(), 0) {}

  void Sort() {
    const size_t n = keys_.size();
    for (size_t lo = 0; lo < n; lo += kRun) InsertionSort(lo, std::min(n, lo + kRun));
    aside_.resize(n / 2);
    for (size_t width = kRun; width < n; width *= 2) {
      for (size_t lo = 0; lo + width < n; lo += 2 * width) {
        Merge(lo, lo + width, std::min(n, lo + 2 * width));
      }
    }
    std::vector<TagKey>().swap(aside_);
  }
  // Tags before the one at file position `index` that are smaller or equal.
  size_t Before(size_t index) const { return before_[index]; }

 private:
  static constexpr size_t kRun = 8;

  // Each record joins a sorted run of records that are all before it in the file.
  void InsertionSort(size_t lo, size_t hi) {
    // A run falling all the way, as a reversed file gives it, counts nothing
    // and is only turned round.
    size_t fall = lo + 1;
    while (fall < hi && order_.Less(keys_[fall], keys_[fall - 1])) ++fall;
    if (fall == hi) {
      std::reverse(keys_.begin() + static_cast<std::ptrdiff_t>(lo),
                   keys_.begin() + static_cast<std::ptrdiff_t>(hi));
      return;
    }
    for (size_t j = lo + 1; j < hi; ++j) {
      TagKey held = keys_[j];
      size_t i = j;
      for (; i > lo && order_.Less(held, keys_[i - 1]); --i) keys_[i] = keys_[i - 1];
      keys_[i] = held;
      before_[held.index] += static_cast<uint32_t>(i - lo);
    }
  }
  void Merge(size_t lo, size_t mid, size_t hi) {
    TagKey* keys = keys_.data();
    // Runs already in order, or in reverse order, as sorted or reversed files
    // and files of one tag give them, are counted, or turned, whole.
    if (!order_.Less(keys[mid], keys[mid - 1])) {
      CountRight(mid, hi, mid - lo);
      return;
    }
    if (order_.Less(keys[hi - 1], keys[lo])) {
      std::rotate(keys + lo, keys + mid, keys + hi);
      return;
    }
    if (mid - lo <= hi - mid) {
      MergeFromFront(lo, mid, hi);
    } else {
      MergeFromBack(lo, mid, hi);
    }
  }
  // The left run aside; the merged run fills the slots from the front.
  void MergeFromFront(size_t lo, size_t mid, size_t hi) {
    TagKey* keys = keys_.data();
    TagKey* left = aside_.data();
    TagKey* const left_end = std::copy(keys + lo, keys + mid, left);
    size_t right = mid;
    size_t out = lo;
    while (left < left_end && right < hi) {
      if (order_.Less(keys[right], *left)) {
        before_[keys[right].index] += static_cast<uint32_t>(out - (right - mid) - lo);
        keys[out++] = keys[right++];
      } else {
        keys[out++] = *left++;
      }
    }
    const size_t taken = mid - lo - static_cast<size_t>(left_end - left);
    std::copy(left, left_end, keys + out);
    CountRight(right, hi, taken);
  }
  // The right run aside; the merged run fills the slots from the back, where
  // a right record goes behind every left record not yet placed.
  void MergeFromBack(size_t lo, size_t mid, size_t hi) {
    TagKey* keys = keys_.data();
    TagKey* const right_begin = aside_.data();
    TagKey* right = std::copy(keys + mid, keys + hi, right_begin);
    size_t left = mid;
    size_t out = hi;
    while (left > lo && right > right_begin) {
      if (order_.Less(right[-1], keys[left - 1])) {
        keys[--out] = keys[--left];
      } else {
        --right;
        before_[right->index] += static_cast<uint32_t>(left - lo);
        keys[--out] = *right;
      }
    }
    // Left records not placed stay where they are, in front of these.
    for (; right > right_begin; --right) keys[--out] = right[-1];
  }
  // Right records at [first, hi), each behind `taken` left ones.
  void CountRight(size_t first, size_t hi, size_t taken) {
    for (size_t right = first; right < hi; ++right) {
      before_[keys_[right].index] += static_cast<uint32_t>(taken);
    }
  }

  const TagOrder& order_;
  std::vector<TagKey>& keys_;
  std::vector<uint32_t> before_;
  std::vector<TagKey> aside_;
};

// Puts one group of equal tags, given in file order, into its final slots,
// which hold the queue as a ring while it forms: a record joins at the back,
// and a turn moves the front record behind the back one. `smaller` is the
// number of smaller tags in the file.
void PlaceGroup(const TagKey* group, size_t size, size_t smaller, const CountingSort& counts,
                size_t* slots) {
  // The smaller tags before the k-th record: the equal ones before it are the k before it.
  auto smaller_before = [&](size_t k) { return counts.Before(group[k].index) - k; };
  if (smaller_before(0) == smaller) {
    for (size_t k = 0; k < size; ++k) slots[k] = group[k].index;
    return;
  }
  auto step = [size](size_t slot) { return slot + 1 == size ? 0 : slot + 1; };
  size_t head = 0;
  size_t back = 0;  // the slot after the ring's last record
  for (size_t k = 0; k < size; ++k) {
    slots[back] = group[k].index;
    back = step(back);
    size_t turns = (k + 1 < size ? smaller_before(k + 1) : smaller) - smaller_before(k);
    if (turns > k) turns %= k + 1;  // a whole round of the ring changes nothing
    for (; turns > 0; --turns) {
      slots[back] = slots[head];
      back = step(back);
      head = step(head);
    }
  }
  std::rotate(slots, slots + head, slots + size);
}

}  // namespace

std::vector<size_t> ExchangeSortOrder(const std::vector<std::string_view>& tags,
                                      const ByteRanks& ranks) {
  const size_t n = tags.size();
  const TagOrder tag_order(tags, ranks);
  std::vector<TagKey> by_tag = tag_order.Keys();
  CountingSort counts(tag_order, by_tag);
  counts.Sort();
  std::vector<size_t> order(n);
  for (size_t first = 0; first < n;) {
    size_t last = first + 1;
    while (last < n && tag_order.Compare(by_tag[first], by_tag[last]) == 0) ++last;
    PlaceGroup(&by_tag[first], last - first, first, counts, &order[first]);
    first = last;
  }
  return order;
}

void SortAreas(std::vector<AreaRecord>& areas, const ByteRanks& ranks) {
  std::vector<std::string_view> tags;
  tags.reserve(areas.size());
  for (const AreaRecord& area : areas) tags.push_back(AreaTagView(area.line));
  std::vector<size_t> order = ExchangeSortOrder(tags, ranks);
  // In place, cycle by cycle, without a second list: slot k takes the record
  // at order[k], and a slot done is marked by order[k] == k.
  for (size_t start = 0; start < areas.size(); ++start) {
    if (order[start] == start) continue;
    AreaRecord held = areas[start];
    size_t slot = start;
    while (order[slot] != start) {
      size_t from = order[slot];
      areas[slot] = areas[from];
      order[slot] = slot;
      slot = from;
    }
    areas[slot] = held;
    order[slot] = slot;
  }
}

}  // namespace zelvane
