// Backup of the areas file before loading, and its rewrite after the list.
#ifndef ZELVANE_AREAS_AREAS_FILE_H_
#define ZELVANE_AREAS_AREAS_FILE_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "areas/gate.h"
#include "fs/text_reader.h"
#include "run/output_names.h"
#include "run/run_state.h"

namespace zelvane {

// Outside debug mode takes the lock and copies the areas file byte for byte
// to its "bak" name: through a name of its own, synced, then renamed over the
// old backup, which stays as it was when any of that fails. When the backup
// cannot be made at all the run goes on in secure mode. Returns the failure
// it reported (its code 0 when there was none): the run goes on after it.
Failure BackupAreasFile(RunState& run);
// The same, the areas file read into `read` and left open there, for the load
// (LoadAreasFrom) to take its lines from the same read.
Failure BackupAreasFileInto(RunState& run, TextReader& read);
// Outside debug mode, under the lock, writes the areas file anew through its
// "tmp" name, leaving out the lines of the areas deleted in this run and
// keeping every other byte, and puts it in place in one step; then erases the
// deleted areas' bases (what becomes of each file goes to `report`).
// Releases the areas in every mode.
void RewriteAreasFileReporting(RunState& run, const BaseFileReport& report);
// The same, the screen's way: nothing said of the files erased, but of each
// that is there and could not be (SayEraseFailed).
void RewriteAreasFile(RunState& run);
// Outside debug mode, under the lock, puts in place of the areas file what
// `edit` makes of its bytes as they stand, by the rewrite's rules: through
// its "tmp" name, created where nothing stands, synced, its key compared
// before the rename and all of it made again when another program changed
// the file meanwhile, a few times. Ends the run on a failure, the file as it
// was (a failed rename keeps the new file at the "tmp" name).
void ReplaceAreasFileWith(RunState& run, const std::function<std::string(std::string_view)>& edit);
// The lines of the areas file as loaded that the rewrite would keep and that
// name a base: what keeps a deleted area's file before the rewrite is done.
std::vector<KeptArea> LinesKept(const RunState& run);

}  // namespace zelvane

#endif  // ZELVANE_AREAS_AREAS_FILE_H_
