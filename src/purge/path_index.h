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

  // The folded fields one after another; field i runs from starts_[i] to
  // starts_[i + 1].
  std::string folded_;
  std::vector<uint32_t> starts_;
  // For every three characters of a field, (those three << 32 | the line),
  // sorted: the lines that may hold a base are those of its rarest three.
  std::vector<uint64_t> triples_;
};

}  // namespace zelvane

#endif  // ZELVANE_PURGE_PATH_INDEX_H_
