// The area info of the list screen (AreaInfo Yes): row 25 tells, for the area
// under the cursor, its place in the list, how many areas are marked, its
// message-base path, and the total size and newest date of its base files.
#ifndef ZELVANE_SELECTOR_AREA_INFO_H_
#define ZELVANE_SELECTOR_AREA_INFO_H_

#include <string>

#include "run/run_state.h"
#include "selector/list_screen.h"

namespace zelvane {

// Bytes as a short text: "812 bytes" up to 9999, then KB, MB, GB.
std::string SizeText(long long bytes);
// "12/8000  3 marked  <path>  40 KB  2026-12-23 19:31", or "no base files"
// for the size and date; the path shortened to fit the message row (75
// columns on 80).
std::string AreaInfoText(const RunState& run, const ListState& list);
// The text on row 25 in light grey; leaves 15 on 0.
void ShowAreaInfo(RunState& run, const ListState& list);

}  // namespace zelvane

#endif  // ZELVANE_SELECTOR_AREA_INFO_H_
