// The files a run depends on, known by identity rather than by name: the areas
// file, its bak (and older backups, bak.new) and tmp names, zelvane.ctl and
// the ParToss configuration.
#ifndef ZELVANE_AREAS_RUN_FILES_H_
#define ZELVANE_AREAS_RUN_FILES_H_

#include <vector>

#include "fs/file_id.h"
#include "run/run_state.h"

namespace zelvane {

// The identities of those that exist now: each name's, and for a link also
// what it leads to.
std::vector<FileId> RunFileIds(const RunState& run);

}  // namespace zelvane

#endif  // ZELVANE_AREAS_RUN_FILES_H_
