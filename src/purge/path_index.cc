#include "purge/path_index.h"

#include <algorithm>

#include "echoarea/area_line.h"
#include "platform/text_lines.h"
#include "text/upper.h"

namespace zelvane {
namespace {

uint64_t Triple(const char* at) {
  return static_cast<uint64_t>(static_cast<uint8_t>(at[0])) << 16 |
         static_cast<uint64_t>(static_cast<uint8_t>(at[1])) << 8 |
         static_cast<uint64_t>(static_cast<uint8_t>(at[2]));
}

bool Holds(std::string_view field, std::string_view base) {
  return !field.empty() && field.find(base) != std::string_view::npos;
}

}  // namespace

void PathIndex::Build(std::string_view text, const Folding& folding) {
  folded_.clear();
  starts_.clear();
  triples_.clear();
  size_t pos = 0;
  starts_.push_back(0);
  size_t triples = 0;
  while (pos < text.size()) {
    std::string_view field = AreaPathView(TextLineAt(text, &pos));
    const size_t start = folded_.size();
    folded_.append(field);
    folding.Fold(folded_, start);
    starts_.push_back(static_cast<uint32_t>(folded_.size()));
    triples += field.size() < 3 ? 0 : field.size() - 2;
  }
  // The largest block of the purge, made at its size: grown by doubling it
  // would hold half as much again at its peak.
  triples_.reserve(triples);
  for (uint64_t line = 0; line < lines(); ++line) {
    for (size_t i = starts_[line]; i + 3 <= starts_[line + 1]; ++i) {
      triples_.push_back(Triple(&folded_[i]) << 32 | line);
    }
  }
  std::sort(triples_.begin(), triples_.end());
  triples_.erase(std::unique(triples_.begin(), triples_.end()), triples_.end());
}

size_t PathIndex::FirstByScan(std::string_view base) const {
  for (size_t line = 0; line < lines(); ++line) {
    if (Holds(Field(line), base)) return line;
  }
  return kNone;
}

size_t PathIndex::FirstHolding(std::string_view base) const {
  if (base.size() < 3) return FirstByScan(base);
  // Every line that holds the base holds each of its threes: the fewest
  // candidates are those of its rarest one, in line order.
  auto first = triples_.end();
  auto last = triples_.end();
  for (size_t i = 0; i + 3 <= base.size(); ++i) {
    const uint64_t key = Triple(&base[i]) << 32;
    auto lo = std::lower_bound(triples_.begin(), triples_.end(), key);
    auto hi = std::lower_bound(lo, triples_.end(), key + (uint64_t{1} << 32));
    if (lo == hi) return kNone;
    if (first == triples_.end() || hi - lo < last - first) {
      first = lo;
      last = hi;
    }
  }
  for (auto it = first; it != last; ++it) {
    const auto line = static_cast<size_t>(*it & 0xffffffffu);
    if (Holds(Field(line), base)) return line;
  }
  return kNone;
}

}  // namespace zelvane
