// The two ways a run ends, and the release of the loaded areas.
#ifndef ZELVANE_RUN_ENDING_H_
#define ZELVANE_RUN_ENDING_H_

#include "run/run_state.h"

namespace zelvane {

void ReleaseAreas(RunState& run);
// Releases what the run holds and ends it with exit code 0. Writes nothing.
[[noreturn]] void EndRun(RunState& run);
// The closing banner, "All OK. Bye." and the normal cursor; exit code 0.
void NormalEnd(RunState& run);

}  // namespace zelvane

#endif  // ZELVANE_RUN_ENDING_H_
