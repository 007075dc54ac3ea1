#include "purge/path_index.h"

#include <algorithm>

#include "echoarea/area_line.h"
#include "fs/dos_path.h"
#include "fs/text_lines.h"
#include "text/upper.h"

namespace zelvane {
namespace {

// Buckets enough that a rare three shares one with few others (about one
// for every eight threes of the fields), and few enough that their table
// stays small beside the lines: a small file is not given a big node's.
constexpr size_t kMinBucketBits = 6;
constexpr size_t kMaxBucketBits = 16;
constexpr size_t kThreesABucket = 8;
constexpr uint32_t kNoLine = UINT32_MAX;

size_t BucketBitsFor(size_t threes) {
  size_t bits = kMinBucketBits;
  while (bits < kMaxBucketBits && (size_t{1} << bits) * kThreesABucket < threes) ++bits;
  return bits;
}

bool FieldHolds(std::string_view field, std::string_view base) {
  return !field.empty() && field.find(base) != std::string_view::npos;
}

// FNV-1a.
uint32_t HashOf(std::string_view name) {
  uint32_t hash = 2166136261u;
  for (char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return hash;
}

}  // namespace

void PathIndex::Build(std::string_view text, const Folding& folding) {
  folded_.clear();
  starts_.clear();
  seconds_.clear();
  size_t pos = 0;
  starts_.push_back(0);
  while (pos < text.size()) {
    const std::string_view line = TextLineAt(text, &pos);
    // Read as it stands, an indented line's path field is its second word;
    // after its indent, its third. The purge keeps what either names.
    const std::string_view as_split = AreaPathView(line);
    const std::string_view indented = LinePathView(line);
    folded_.append(as_split);
    folding.Fold(folded_, starts_.back());
    seconds_.push_back(static_cast<uint32_t>(folded_.size()));
    if (indented != as_split) {
      folded_.append(indented);
      folding.Fold(folded_, seconds_.back());
    }
    starts_.push_back(static_cast<uint32_t>(folded_.size()));
  }
  IndexTriples();
  IndexLastNames();
}

void PathIndex::IndexLastNames() {
  size_t size = 16;
  while (size < 4 * lines()) size *= 2;
  last_names_.assign(size, LastName());
  const size_t mask = size - 1;
  const auto add = [&](uint32_t start, uint32_t end) {
    const std::string_view field = std::string_view(folded_).substr(start, end - start);
    const size_t cut = LastSeparator(field);
    const std::string_view name = cut == std::string_view::npos ? field : field.substr(cut + 1);
    if (name.empty()) return;
    const uint32_t hash = HashOf(name);
    size_t at = hash & mask;
    while (last_names_[at].end != 0) at = (at + 1) & mask;
    last_names_[at] = {hash, end - static_cast<uint32_t>(name.size()), end};
  };
  for (size_t line = 0; line < lines(); ++line) {
    add(starts_[line], seconds_[line]);
    if (seconds_[line] < starts_[line + 1]) add(seconds_[line], starts_[line + 1]);
  }
}

bool PathIndex::Holds(std::string_view base) const {
  if (!last_names_.empty() && !base.empty()) {
    const uint32_t hash = HashOf(base);
    const size_t mask = last_names_.size() - 1;
    for (size_t at = hash & mask; last_names_[at].end != 0; at = (at + 1) & mask) {
      const LastName& name = last_names_[at];
      if (name.hash == hash &&
          std::string_view(folded_).substr(name.start, name.end - name.start) == base) {
        return true;
      }
    }
  }
  return FirstHolding(base) != kNone;
}

size_t PathIndex::Bucket(const char* at) const {
  const uint32_t three = static_cast<uint32_t>(static_cast<uint8_t>(at[0])) << 16 |
                         static_cast<uint32_t>(static_cast<uint8_t>(at[1])) << 8 |
                         static_cast<uint32_t>(static_cast<uint8_t>(at[2]));
  return (three * 2654435761u) >> (32 - bucket_bits_);
}

void PathIndex::IndexTriples() {
  bucket_bits_ = BucketBitsFor(folded_.size());
  const size_t buckets = size_t{1} << bucket_bits_;
  // The last line counted in each bucket, then where the next line goes.
  std::vector<uint32_t> mark(buckets, kNoLine);
  buckets_.assign(buckets + 1, 0);
  for (uint32_t line = 0; line < lines(); ++line) {
    ForEachThree(line, [&](size_t i) {
      const size_t b = Bucket(&folded_[i]);
      if (mark[b] == line) return;
      mark[b] = line;
      ++buckets_[b + 1];
    });
  }
  for (size_t b = 0; b < buckets; ++b) buckets_[b + 1] += buckets_[b];
  std::copy(buckets_.begin(), buckets_.end() - 1, mark.begin());
  // Made at its size, the largest block of the purge: grown by doubling it
  // would hold half as much again at its peak.
  lines_.clear();
  lines_.shrink_to_fit();
  lines_.resize(buckets_[buckets]);
  for (uint32_t line = 0; line < lines(); ++line) {
    ForEachThree(line, [&](size_t i) {
      const size_t b = Bucket(&folded_[i]);
      if (mark[b] > buckets_[b] && lines_[mark[b] - 1] == line) return;
      lines_[mark[b]++] = line;
    });
  }
}

bool PathIndex::LineHolds(size_t line, std::string_view base) const {
  return FieldHolds(First(line), base) || FieldHolds(Second(line), base);
}

size_t PathIndex::FirstByScan(std::string_view base) const {
  for (size_t line = 0; line < lines(); ++line) {
    if (LineHolds(line, base)) return line;
  }
  return kNone;
}

size_t PathIndex::FirstHolding(std::string_view base) const {
  if (base.size() < 3 || buckets_.empty()) return FirstByScan(base);
  // Every line that holds the base holds each of its threes: the fewest
  // candidates are those of its smallest bucket, in line order.
  size_t fewest = Bucket(base.data());
  for (size_t i = 0; i + 3 <= base.size(); ++i) {
    const size_t b = Bucket(&base[i]);
    if (BucketSize(b) == 0) return kNone;
    if (BucketSize(b) < BucketSize(fewest)) fewest = b;
  }
  for (const uint32_t* line = BucketBegin(fewest); line != BucketEnd(fewest); ++line) {
    if (LineHolds(*line, base)) return *line;
  }
  return kNone;
}

}  // namespace zelvane
