// The order of the loaded areas by tag: exactly the order of the original
// exchange sort (for I, for J > I, swap when tag J < tag I), ties included,
// found without comparing every pair.
#ifndef ZELVANE_AREAS_AREA_SORT_H_
#define ZELVANE_AREAS_AREA_SORT_H_

#include <cstddef>
#include <string_view>
#include <vector>

#include "run/run_state.h"

namespace zelvane {

// For each final slot, the index of the tag that the exchange sort puts there.
std::vector<size_t> ExchangeSortOrder(const std::vector<std::string_view>& tags);
// Orders the records by AreaTag of their lines.
void SortAreas(std::vector<AreaRecord>& areas);

}  // namespace zelvane

#endif  // ZELVANE_AREAS_AREA_SORT_H_
