// Erasing the message bases that no line of the areas file refers to.
#ifndef ZELVANE_PURGE_PURGE_H_
#define ZELVANE_PURGE_PURGE_H_

#include "main/run_state.h"

namespace zelvane {

void PurgeDeadBases(RunState& run);

}  // namespace zelvane

#endif  // ZELVANE_PURGE_PURGE_H_
