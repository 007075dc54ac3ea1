// The two ways a run ends.
#ifndef ZELVANE_RUN_ENDING_H_
#define ZELVANE_RUN_ENDING_H_

#include "run/area_list.h"
#include "run/run_state.h"

namespace zelvane {

// Releases what the run holds: the areas still loaded and both keyword tables.
void ReleaseRun(RunState& run);
// Releases what the run holds and ends it with exit code 0, carrying the
// failure reported last. Writes nothing.
[[noreturn]] void EndRun(RunState& run);
// The closing banner, "All OK. Bye." and the normal cursor; exit code 0.
void NormalEnd(RunState& run);

}  // namespace zelvane

#endif  // ZELVANE_RUN_ENDING_H_
