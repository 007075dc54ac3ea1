#include "purge/purge.h"

namespace zelvane {

void PurgeDeadBases(RunState&) {}

}  // namespace zelvane
