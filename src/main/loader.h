// Loading the EchoArea lines of the areas file, and their order by tag.
#ifndef ZELVANE_MAIN_LOADER_H_
#define ZELVANE_MAIN_LOADER_H_

#include "main/run_state.h"

namespace zelvane {

void LoadAreas(RunState& run);

}  // namespace zelvane

#endif  // ZELVANE_MAIN_LOADER_H_
