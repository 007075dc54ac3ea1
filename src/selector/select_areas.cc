#include "selector/select_areas.h"

namespace zelvane {

void SelectAreas(RunState&) {}

}  // namespace zelvane
