// The question the purge asks for every entry it finds, "which line of the
// areas file first holds this base in its path field?", answered from an index
// of the folded path fields that is built once for each content of the file.
#ifndef ZELVANE_PURGE_PATH_INDEX_H_
#define ZELVANE_PURGE_PATH_INDEX_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/folding.h"

namespace zelvane {

class PathIndex {
 public:
  static constexpr size_t kNone = static_cast<size_t>(-1);

  // Indexes every line of `text` (text-line rules): its path field, folded.
  void Build(std::string_view text, const Folding& folding = Cp866Folding());
  // The number (from 0) of the first line whose folded path field holds
  // `base`, which is folded already, or kNone. An empty field holds nothing;
  // an empty base is held by every other.
  size_t FirstHolding(std::string_view base) const;
  size_t lines() const { return starts_.empty() ? 0 : starts_.size() - 1; }

 private:
  std::string_view Field(size_t line) const {
    return std::string_view(folded_).substr(starts_[line], starts_[line + 1] - starts_[line]);
  }
  size_t FirstByScan(std::string_view base) const;
  // The lines of a bucket, in line order.
  const uint32_t* BucketBegin(size_t bucket) const { return lines_.data() + buckets_[bucket]; }
  const uint32_t* BucketEnd(size_t bucket) const { return lines_.data() + buckets_[bucket + 1]; }
  size_t BucketSize(size_t bucket) const { return buckets_[bucket + 1] - buckets_[bucket]; }
  void IndexTriples();
  // The bucket of the three characters at `at`.
  size_t Bucket(const char* at) const;

  // The folded fields one after another; field i runs from starts_[i] to
  // starts_[i + 1].
  std::string folded_;
  std::vector<uint32_t> starts_;
  // For every three characters of a field, hashed to one of a fixed number of
  // buckets, the line, once: bucket b's lines run from buckets_[b] to
  // buckets_[b + 1] in lines_. The lines that may hold a base are those of the
  // smallest bucket of its threes. Counted, then filled: no sort, and no
  // block bigger than what it holds.
  std::vector<uint32_t> buckets_;
  std::vector<uint32_t> lines_;
  // How many bits a bucket number has: set by each Build, for its size.
  size_t bucket_bits_ = 0;
};

}  // namespace zelvane

#endif  // ZELVANE_PURGE_PATH_INDEX_H_
