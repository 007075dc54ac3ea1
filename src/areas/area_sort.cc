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
// smaller tag is left the queue stays as it is. A tag that occurs once takes
// the slot of its place in tag order, whatever the file order.

// The tag bytes one number of a record holds.
constexpr size_t kWindowBytes = 8;

// One record as the sort sees it. The window holds the ranks of eight bytes
// of its tag from the depth its bucket has reached, first byte highest, zeros
// past the tag's end: windows that differ order their tags as the bytes do,
// so most comparisons never read the tag. Ranks are a permutation of the
// bytes, and only the zero byte ranks zero.
struct SortItem {
  uint64_t window;
  uint32_t index;
  uint32_t size;
};

// Buckets up to this size are sorted by insertion rather than split further.
constexpr size_t kSmallBucket = 24;

// A stable sort of the records by tag, in file order among equal tags: a
// most-significant-byte radix sort on the windows, each split by the first
// byte at which its records differ, that marks where each run of equal tags
// starts.
// `Tags` gives each record's tag by its index: tags[i], tags.size().
template <typename Tags>
class TagSort {
 public:
  TagSort(const Tags& tags, const ByteRanks& ranks)
      : tags_(tags), ranks_(ranks), byte_order_(ranks == ByteOrderRanks()) {}

  // The records by tag; *starts gets 1 at each slot whose tag differs from
  // the slot's before it.
  std::vector<SortItem> Sort(std::vector<uint8_t>* starts) {
    const size_t n = tags_.size();
    const size_t shared = SharedPrefix();
    items_.resize(n);
    starts->assign(n, 0);
    starts_ = starts->data();
    const FileOrder order = OrderOfFile(shared);
    if (order != FileOrder::kNeither) {
      for (size_t i = 0; i < n; ++i) items_[i] = Item(i, shared);
      if (order == FileOrder::kDescending) TurnRound();
      return std::move(items_);
    }
    // The first split, by the first byte after the shared prefix, puts each
    // record into its part straight from its tag; a part is at most this
    // big, and so is any block a later split moves aside.
    uint32_t ends[257] = {};
    for (size_t i = 0; i < n; ++i) ++ends[FirstByte(tags_[i], shared) + 1];
    for (size_t b = 1; b < 257; ++b) ends[b] += ends[b - 1];
    uint32_t next[256];
    std::copy(ends, ends + 256, next);
    uint32_t largest = 0;
    for (size_t b = 0; b < 256; ++b) largest = std::max(largest, ends[b + 1] - ends[b]);
    for (size_t i = 0; i < n; ++i) items_[next[FirstByte(tags_[i], shared)]++] = Item(i, shared);
    if (largest > kSmallBucket) aside_.resize(largest);
    for (size_t b = 0; b < 256; ++b) {
      if (ends[b] < ends[b + 1]) buckets_.push_back({ends[b], ends[b + 1], shared});
    }
    while (!buckets_.empty()) {
      const Bucket bucket = buckets_.back();
      buckets_.pop_back();
      SortBucket(bucket);
    }
    std::vector<SortItem>().swap(aside_);
    return std::move(items_);
  }

 private:
  enum class FileOrder { kNeither, kAscending, kDescending };

  SortItem Item(size_t index, size_t depth) const {
    return {Window(tags_[index], depth), static_cast<uint32_t>(index),
            static_cast<uint32_t>(tags_[index].size())};
  }
  uint8_t FirstByte(std::string_view tag, size_t depth) const {
    return depth < tag.size() ? ranks_[static_cast<uint8_t>(tag[depth])] : 0;
  }

  // A file in tag order or in reverse tag order, as sorted or reversed files
  // give it, is put in order in one pass; *starts then holds where its runs
  // of equal tags start, in file order.
  FileOrder OrderOfFile(size_t depth) {
    const size_t n = tags_.size();
    if (n == 0) return FileOrder::kAscending;
    bool rises = false;
    bool falls = false;
    starts_[0] = 1;
    SortItem before = Item(0, depth);
    for (size_t i = 1; i < n; ++i) {
      const SortItem item = Item(i, depth);
      const int order = Compare(before, item, depth);
      rises = rises || order < 0;
      falls = falls || order > 0;
      if (rises && falls) return FileOrder::kNeither;
      starts_[i] = order != 0 ? 1 : 0;
      before = item;
    }
    return falls ? FileOrder::kDescending : FileOrder::kAscending;
  }
  // Turned round, each run of equal tags turned back to file order.
  void TurnRound() {
    const size_t n = tags_.size();
    SortItem* items = items_.data();
    std::reverse(items, items + n);
    std::reverse(starts_ + 1, starts_ + n);
    for (size_t first = 0; first < n;) {
      size_t last = first + 1;
      while (last < n && !starts_[last]) ++last;
      std::reverse(items + first, items + last);
      first = last;
    }
  }

  // The first bytes all tags share: the same in bytes and in ranks.
  size_t SharedPrefix() const {
    if (tags_.size() == 0) return 0;
    std::string_view shared = tags_[0];
    for (size_t i = 1; i < tags_.size(); ++i) {
      const std::string_view tag = tags_[i];
      if (tag.size() >= shared.size() && tag.compare(0, shared.size(), shared) == 0) continue;
      size_t size = 0;
      while (size < tag.size() && size < shared.size() && tag[size] == shared[size]) ++size;
      shared = shared.substr(0, size);
    }
    return shared.size();
  }
  uint64_t Window(std::string_view tag, size_t depth) const {
    unsigned char bytes[kWindowBytes] = {};
    if (depth < tag.size()) {
      const size_t size = std::min(tag.size() - depth, kWindowBytes);
      std::memcpy(bytes, tag.data() + depth, size);
      if (!byte_order_) {
        for (size_t i = 0; i < size; ++i) bytes[i] = ranks_[bytes[i]];
      }
    }
    // Written out, so that the compiler reads it as one load.
    return uint64_t{bytes[0]} << 56 | uint64_t{bytes[1]} << 48 | uint64_t{bytes[2]} << 40 |
           uint64_t{bytes[3]} << 32 | uint64_t{bytes[4]} << 24 | uint64_t{bytes[5]} << 16 |
           uint64_t{bytes[6]} << 8 | uint64_t{bytes[7]};
  }

  // Records [lo, hi) that share their tags' first `depth` bytes, their
  // windows holding the bytes from there: a part still to sort.
  struct Bucket {
    size_t lo;
    size_t hi;
    size_t depth;
  };

  // Sorts a bucket, or splits it into parts left on the list to sort.
  void SortBucket(Bucket bucket) {
    const size_t lo = bucket.lo;
    const size_t hi = bucket.hi;
    for (size_t depth = bucket.depth;; depth += kWindowBytes) {
      if (hi - lo <= kSmallBucket) return SortSmall(lo, hi, depth);
      const uint64_t first = items_[lo].window;
      uint64_t differ = 0;
      uint32_t longest = 0;
      for (size_t i = lo; i < hi; ++i) {
        differ |= items_[i].window ^ first;
        longest = std::max(longest, items_[i].size);
      }
      if (differ != 0) {
        // The byte in which some windows first differ; the bytes before it
        // are the same in all.
        const int shift = 56 - (__builtin_clzll(differ) & ~7);
        return Split(lo, hi, depth, shift);
      }
      if (longest <= depth + kWindowBytes) return SortEnded(lo, hi);
      for (size_t i = lo; i < hi; ++i) {
        items_[i].window = Window(tags_[items_[i].index], depth + kWindowBytes);
      }
    }
  }

  // Splits [lo, hi) by the byte at `shift` of the windows, keeping the order
  // within each part, and leaves the parts to sort.
  void Split(size_t lo, size_t hi, size_t depth, int shift) {
    uint32_t ends[257] = {};
    for (size_t i = lo; i < hi; ++i) ++ends[((items_[i].window >> shift) & 0xff) + 1];
    for (size_t b = 1; b < 257; ++b) ends[b] += ends[b - 1];
    uint32_t next[256];
    std::copy(ends, ends + 256, next);
    SortItem* aside = aside_.data();
    for (size_t i = lo; i < hi; ++i) aside[next[(items_[i].window >> shift) & 0xff]++] = items_[i];
    std::copy(aside, aside + (hi - lo), items_.begin() + static_cast<std::ptrdiff_t>(lo));
    for (size_t b = 0; b < 256; ++b) {
      if (ends[b] < ends[b + 1]) buckets_.push_back({lo + ends[b], lo + ends[b + 1], depth});
    }
  }

  // Windows equal and every tag ended within them: the tags differ at most
  // in trailing zero bytes, so the shorter is the lesser.
  void SortEnded(size_t lo, size_t hi) {
    SortItem* items = items_.data();
    std::stable_sort(items + lo, items + hi,
                     [](const SortItem& a, const SortItem& b) { return a.size < b.size; });
    starts_[lo] = 1;
    for (size_t i = lo + 1; i < hi; ++i) starts_[i] = items[i].size != items[i - 1].size ? 1 : 0;
  }

  void SortSmall(size_t lo, size_t hi, size_t depth) {
    if (lo == hi) return;
    for (size_t j = lo + 1; j < hi; ++j) {
      const SortItem held = items_[j];
      size_t i = j;
      for (; i > lo && Compare(held, items_[i - 1], depth) < 0; --i) items_[i] = items_[i - 1];
      items_[i] = held;
    }
    starts_[lo] = 1;
    for (size_t i = lo + 1; i < hi; ++i) {
      starts_[i] = Compare(items_[i - 1], items_[i], depth) != 0 ? 1 : 0;
    }
  }

  // Tag order of two records whose tags share their first `depth` bytes.
  int Compare(const SortItem& a, const SortItem& b, size_t depth) const {
    if (a.window != b.window) return a.window < b.window ? -1 : 1;
    const size_t reach = depth + kWindowBytes;
    if (a.size <= reach || b.size <= reach) return a.size == b.size ? 0 : a.size < b.size ? -1 : 1;
    return CompareRest(tags_[a.index].substr(reach), tags_[b.index].substr(reach));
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

  const Tags& tags_;
  const ByteRanks& ranks_;
  const bool byte_order_;
  std::vector<SortItem> items_;
  uint8_t* starts_ = nullptr;
  std::vector<SortItem> aside_;
  std::vector<Bucket> buckets_;
};

// For every record of a tag that occurs more than once, by its file
// position, the records of smaller tags before it in the file: counted in
// file order by a Fenwick tree over the tags' places in tag order.
std::vector<uint32_t> SmallerBefore(const std::vector<SortItem>& sorted,
                                    const std::vector<uint8_t>& starts, uint32_t tag_count) {
  const size_t n = sorted.size();
  // Each record's place from 1, shifted, its low bit set when the tag occurs
  // more than once; each is then replaced by the count.
  std::vector<uint32_t> counts(n);
  uint32_t place = 0;
  for (size_t k = 0; k < n; ++k) {
    place += starts[k];
    const bool alone = starts[k] != 0 && (k + 1 == n || starts[k + 1] != 0);
    counts[sorted[k].index] = place << 1 | (alone ? 0 : 1);
  }
  std::vector<uint32_t> tree(tag_count + 1, 0);
  for (uint32_t& count : counts) {
    const uint32_t tag = count >> 1;
    const bool wanted = (count & 1) != 0;
    count = 0;
    if (wanted) {
      for (uint32_t at = tag - 1; at > 0; at &= at - 1) count += tree[at];
    }
    for (uint32_t at = tag; at <= tag_count; at += at & (~at + 1)) ++tree[at];
  }
  return counts;
}

// Puts one group of equal tags, given in file order, into its final slots,
// which hold the queue as a ring while it forms: a record joins at the back,
// and a turn moves the front record behind the back one. `smaller` is the
// number of smaller tags in the file, `smaller_before` gives those before
// each record of the group.
void PlaceGroup(const SortItem* group, size_t size, size_t smaller,
                const std::vector<uint32_t>& smaller_before, uint32_t* slots) {
  auto before = [&](size_t k) -> size_t { return smaller_before[group[k].index]; };
  if (before(0) == smaller) {
    for (size_t k = 0; k < size; ++k) slots[k] = group[k].index;
    return;
  }
  auto step = [size](size_t slot) { return slot + 1 == size ? 0 : slot + 1; };
  size_t head = 0;
  size_t back = 0;  // the slot after the ring's last record
  for (size_t k = 0; k < size; ++k) {
    slots[back] = group[k].index;
    back = step(back);
    size_t turns = (k + 1 < size ? before(k + 1) : smaller) - before(k);
    if (turns > k) turns %= k + 1;  // a whole round of the ring changes nothing
    for (; turns > 0; --turns) {
      slots[back] = slots[head];
      back = step(back);
      head = step(head);
    }
  }
  std::rotate(slots, slots + head, slots + size);
}

// The records in the exchange sort's order: slot k holds, as its index,
// the file position of the tag the exchange sort puts there.
template <typename Tags>
std::vector<SortItem> SlotOrder(const Tags& tags, const ByteRanks& ranks) {
  const size_t n = tags.size();
  std::vector<uint8_t> starts;
  std::vector<SortItem> sorted = TagSort<Tags>(tags, ranks).Sort(&starts);
  uint32_t tag_count = 0;
  for (uint8_t start : starts) tag_count += start;
  // Tags that occur once are in their slots already.
  if (tag_count == n) return sorted;
  const std::vector<uint32_t> smaller_before = SmallerBefore(sorted, starts, tag_count);
  std::vector<uint32_t> slots;
  for (size_t first = 0; first < n;) {
    size_t last = first + 1;
    while (last < n && !starts[last]) ++last;
    if (last - first > 1) {
      slots.resize(last - first);
      PlaceGroup(&sorted[first], last - first, first, smaller_before, slots.data());
      for (size_t k = first; k < last; ++k) sorted[k].index = slots[k - first];
    }
    first = last;
  }
  return sorted;
}

// The tags of the area lines, each found once, kept as where it starts in
// its line and how long it is: half what a view of each would take.
class AreaTags {
 public:
  explicit AreaTags(const std::vector<AreaRecord>& areas) : areas_(areas), places_(areas.size()) {
    for (size_t i = 0; i < areas.size(); ++i) {
      const std::string_view line = areas[i].line;
      const std::string_view tag = AreaTagView(line);
      // A line without a tag has an empty one, at its start.
      const size_t start = tag.empty() ? 0 : static_cast<size_t>(tag.data() - line.data());
      places_[i] = {static_cast<uint32_t>(start), static_cast<uint32_t>(tag.size())};
    }
  }
  size_t size() const { return places_.size(); }
  std::string_view operator[](size_t i) const {
    return {areas_[i].line.view().data() + places_[i].start, places_[i].size};
  }

 private:
  struct Place {
    uint32_t start;
    uint32_t size;
  };
  const std::vector<AreaRecord>& areas_;
  std::vector<Place> places_;
};

}  // namespace

std::vector<size_t> ExchangeSortOrder(const std::vector<std::string_view>& tags,
                                      const ByteRanks& ranks) {
  std::vector<size_t> order;
  order.reserve(tags.size());
  for (const SortItem& item : SlotOrder(tags, ranks)) order.push_back(item.index);
  return order;
}

void SortAreas(std::vector<AreaRecord>& areas, const ByteRanks& ranks) {
  std::vector<SortItem> order = SlotOrder(AreaTags(areas), ranks);
  // In place, cycle by cycle, without a second list: slot k takes the record
  // at order[k], and a slot done is marked by order[k] == k.
  for (size_t start = 0; start < areas.size(); ++start) {
    if (order[start].index == start) continue;
    AreaRecord held = areas[start];
    size_t slot = start;
    while (order[slot].index != start) {
      const size_t from = order[slot].index;
      areas[slot] = areas[from];
      order[slot].index = static_cast<uint32_t>(slot);
      slot = from;
    }
    areas[slot] = held;
    order[slot].index = static_cast<uint32_t>(slot);
  }
}

}  // namespace zelvane
