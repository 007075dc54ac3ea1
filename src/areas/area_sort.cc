#include "areas/area_sort.h"

#include <algorithm>
#include <numeric>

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

// Counts of marked positions, for the smaller tags between two equal ones.
class PositionCounts {
 public:
  explicit PositionCounts(size_t n) : tree_(n + 1, 0) {}
  void Mark(size_t pos) {
    for (size_t i = pos + 1; i < tree_.size(); i += i & (~i + 1)) ++tree_[i];
  }
  // Marked positions in [0, end).
  size_t Before(size_t end) const {
    size_t sum = 0;
    for (size_t i = end; i > 0; i -= i & (~i + 1)) sum += tree_[i];
    return sum;
  }

 private:
  std::vector<size_t> tree_;
};

// Appends the final order of one group of equal tags, given in file order.
void AppendGroup(const size_t* group, size_t size, size_t n, const PositionCounts& smaller,
                 std::vector<size_t>& out) {
  if (size == 1) {
    out.push_back(group[0]);
    return;
  }
  // A ring read from `head`; a new record joins at its back.
  std::vector<size_t> ring;
  ring.reserve(size);
  size_t head = 0;
  for (size_t i = 0; i < size; ++i) {
    if (head == 0) {
      ring.push_back(group[i]);
    } else {
      ring.insert(ring.begin() + static_cast<std::ptrdiff_t>(head), group[i]);
      ++head;
    }
    size_t next = i + 1 < size ? group[i + 1] : n;
    size_t turns = smaller.Before(next) - smaller.Before(group[i] + 1);
    head = (head + turns) % ring.size();
  }
  out.insert(out.end(), ring.begin() + static_cast<std::ptrdiff_t>(head), ring.end());
  out.insert(out.end(), ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(head));
}

}  // namespace

std::vector<size_t> ExchangeSortOrder(const std::vector<std::string_view>& tags) {
  const size_t n = tags.size();
  // By tag, and within one tag in file order. string_view compares bytes unsigned.
  std::vector<size_t> by_tag(n);
  std::iota(by_tag.begin(), by_tag.end(), size_t{0});
  std::stable_sort(by_tag.begin(), by_tag.end(),
                   [&tags](size_t a, size_t b) { return tags[a] < tags[b]; });
  std::vector<size_t> order;
  order.reserve(n);
  PositionCounts smaller(n);
  for (size_t first = 0; first < n;) {
    size_t last = first + 1;
    while (last < n && tags[by_tag[last]] == tags[by_tag[first]]) ++last;
    AppendGroup(&by_tag[first], last - first, n, smaller, order);
    for (size_t k = first; k < last; ++k) smaller.Mark(by_tag[k]);
    first = last;
  }
  return order;
}

void SortAreas(std::vector<AreaRecord>& areas) {
  std::vector<std::string_view> tags;
  tags.reserve(areas.size());
  for (const AreaRecord& area : areas) tags.push_back(AreaTagView(area.line));
  std::vector<size_t> order = ExchangeSortOrder(tags);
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
