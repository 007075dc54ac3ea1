// The area list's records and their charge against the heap. Every record is
// taken from the heap and given back here, so the account balances in one
// place.
#ifndef ZELVANE_RUN_AREA_LIST_H_
#define ZELVANE_RUN_AREA_LIST_H_

#include <cstddef>
#include <string_view>

#include "run/limits.h"
#include "run/run_state.h"

namespace zelvane {

// Appends a record of the whole line, unmarked. The record refers to the
// line, which run.areas_text holds.
void AddArea(RunState& run, std::string_view line);
// Moves the texts of the marked areas among the first `count` to
// deleted_lines and closes the gaps, in one pass; returns how many are left.
size_t RemoveMarkedAreas(RunState& run, size_t count);
// Empties the list and gives back the text its records referred to.
void ReleaseAreas(RunState& run);

}  // namespace zelvane

#endif  // ZELVANE_RUN_AREA_LIST_H_
