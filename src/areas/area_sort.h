// The order of the loaded areas by tag: exactly the order of the original
// exchange sort (for I, for J > I, swap when tag J < tag I), ties included,
// found without comparing every pair. Tags compare byte by byte by the ranks
// the run's character set gives the bytes (byte order unless it says).
#ifndef ZELVANE_AREAS_AREA_SORT_H_
#define ZELVANE_AREAS_AREA_SORT_H_

#include <cstddef>
#include <string_view>
#include <vector>

#include "run/run_state.h"
#include "text/file_charset.h"

namespace zelvane {

// For each final slot, the index of the tag that the exchange sort puts there.
std::vector<size_t> ExchangeSortOrder(const std::vector<std::string_view>& tags,
                                      const ByteRanks& ranks = ByteOrderRanks());
// Orders the records by AreaTag of their lines.
void SortAreas(std::vector<AreaRecord>& areas, const ByteRanks& ranks = ByteOrderRanks());

}  // namespace zelvane

#endif  // ZELVANE_AREAS_AREA_SORT_H_
