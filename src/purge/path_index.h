// The question the purge asks for every entry it finds, "which line of the
// areas file first holds this base in its path field?", answered from an index
// of the folded path fields that is built once for each content of the file.
// A line's path field is read both ways a line may be read: the third word
// of the line as it stands (an indented line's first word is then empty) and
// the third word after its indent. Either holding the base keeps it.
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

  // Indexes every line of `text` (text-line rules): its path fields, folded.
  void Build(std::string_view text, const Folding& folding = Cp866Folding());
  // The number (from 0) of the first line one of whose folded path fields
  // holds `base`, which is folded already, or kNone. An empty field holds
  // nothing; an empty base is held by every other.
  size_t FirstHolding(std::string_view base) const;
  // Whether any line holds it: first by the last names of the fields (a
  // live base is mostly one), then as FirstHolding.
  bool Holds(std::string_view base) const;
  size_t lines() const { return starts_.empty() ? 0 : starts_.size() - 1; }

 private:
  // A line's fields: the first from starts_[line] to seconds_[line], the
  // second (empty where both readings give one field) from there to
  // starts_[line + 1].
  std::string_view First(size_t line) const {
    return std::string_view(folded_).substr(starts_[line], seconds_[line] - starts_[line]);
  }
  std::string_view Second(size_t line) const {
    return std::string_view(folded_).substr(seconds_[line], starts_[line + 1] - seconds_[line]);
  }
  bool LineHolds(size_t line, std::string_view base) const;
  size_t FirstByScan(std::string_view base) const;
  // The lines of a bucket, in line order.
  const uint32_t* BucketBegin(size_t bucket) const { return lines_.data() + buckets_[bucket]; }
  const uint32_t* BucketEnd(size_t bucket) const { return lines_.data() + buckets_[bucket + 1]; }
  size_t BucketSize(size_t bucket) const { return buckets_[bucket + 1] - buckets_[bucket]; }
  void IndexTriples();
  void IndexLastNames();
  // Calls visit(i) for the start i of every three characters within one of
  // the line's fields: none spans the two.
  template <typename Visit>
  void ForEachThree(size_t line, Visit visit) const {
    for (size_t i = starts_[line]; i + 3 <= seconds_[line]; ++i) visit(i);
    for (size_t i = seconds_[line]; i + 3 <= starts_[line + 1]; ++i) visit(i);
  }
  // The bucket of the three characters at `at`.
  size_t Bucket(const char* at) const;

  // The folded fields one after another; line i's run from starts_[i] to
  // starts_[i + 1], its second from seconds_[i].
  std::string folded_;
  std::vector<uint32_t> starts_;
  std::vector<uint32_t> seconds_;
  // For every three characters of a field, hashed to one of a fixed number of
  // buckets, the line, once: bucket b's lines run from buckets_[b] to
  // buckets_[b + 1] in lines_. The lines that may hold a base are those of the
  // smallest bucket of its threes. Counted, then filled: no sort, and no
  // block bigger than what it holds.
  std::vector<uint32_t> buckets_;
  std::vector<uint32_t> lines_;
  // How many bits a bucket number has: set by each Build, for its size.
  size_t bucket_bits_ = 0;
  // The last name of each field (after its last separator), by its hash:
  // open addressing, an empty slot's end 0.
  struct LastName {
    uint32_t hash = 0;
    uint32_t start = 0;
    uint32_t end = 0;
  };
  std::vector<LastName> last_names_;
};

}  // namespace zelvane

#endif  // ZELVANE_PURGE_PATH_INDEX_H_
