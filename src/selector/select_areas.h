// The area list screen: the operator marks and deletes areas.
#ifndef ZELVANE_SELECTOR_SELECT_AREAS_H_
#define ZELVANE_SELECTOR_SELECT_AREAS_H_

#include "run/run_state.h"

namespace zelvane {

void SelectAreas(RunState& run);

}  // namespace zelvane

#endif  // ZELVANE_SELECTOR_SELECT_AREAS_H_
