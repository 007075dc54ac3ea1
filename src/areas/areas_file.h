// Backup of the areas file before loading, and its rewrite after the list.
#ifndef ZELVANE_AREAS_AREAS_FILE_H_
#define ZELVANE_AREAS_AREAS_FILE_H_

#include <string>
#include <string_view>

#include "run/run_state.h"

namespace zelvane {

// The path without its last three characters, plus the suffix.
std::string DerivedName(std::string_view path, std::string_view suffix);
// Outside debug mode copies the areas file to its "bak" name; when that cannot
// be made the run goes on in secure mode.
// The backup is synced only by SyncBackup, so that the list comes up without
// waiting for the disk.
void BackupAreasFile(RunState& run);
// Makes the backup lasting, once: called as soon as the list is up, and in any
// case before the first change on disk (the first erase of a base, the replace
// of the areas file).
void SyncBackup(RunState& run);
// Outside debug mode writes the areas file anew through its "tmp" name,
// leaving out the lines of the areas deleted in this run, and puts it in place
// in one step. Releases the areas in every mode.
void RewriteAreasFile(RunState& run);

}  // namespace zelvane

#endif  // ZELVANE_AREAS_AREAS_FILE_H_
