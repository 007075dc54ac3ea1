#include "main/loader.h"

namespace zelvane {

void LoadAreas(RunState&) {}

}  // namespace zelvane
