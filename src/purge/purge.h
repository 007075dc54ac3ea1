// Erasing the message bases that no line of the areas file refers to.
#ifndef ZELVANE_PURGE_PURGE_H_
#define ZELVANE_PURGE_PURGE_H_

#include <string>
#include <string_view>
#include <vector>

#include "run/run_state.h"

namespace zelvane {

// Runs after the rewrite: finds the message-base files in the Echo folder,
// erases those of every base the areas file no longer names, and reports the
// count. Leaves through EndRun on Esc and on codes 9 and 10.
void PurgeDeadBases(RunState& run);

// What a search of echo\*.ext yields, as found when the search starts and in
// name order: every entry whose extension (after its last point) is ext,
// letter case aside. An empty echo names no folder and yields nothing.
std::vector<std::string> SearchEntries(Files& files, const std::string& echo, std::string_view ext);
// The entry's name before its first point, folded to upper case.
std::string BaseName(std::string_view entry);

}  // namespace zelvane

#endif  // ZELVANE_PURGE_PURGE_H_
