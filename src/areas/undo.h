// The undo of a run folder of the trash: its areas' lines back where they
// stood in the areas file and their bases' files back at their paths, area
// by area, each all or nothing; a purge's files file by file.
#ifndef ZELVANE_AREAS_UNDO_H_
#define ZELVANE_AREAS_UNDO_H_

#include <functional>
#include <string>
#include <vector>

#include "fs/files.h"
#include "run/run_state.h"

namespace zelvane {

enum class UndoOutcome {
  // Every area and file came back (or, for a dry run, would).
  kAllBack,
  // No run folder is left to undo, or the one named is undone already.
  kNothingToUndo,
  // No run folder of that name in the trash.
  kNoSuchRun,
  // Something was left in the trash, or failed: a later undo finishes it.
  kSomeLeft,
};

struct UndoRequest {
  // The run folder as the trash's listing prints it, or its name; empty for
  // the newest not yet undone.
  std::string run;
  bool dry_run = false;
};

// The run folders of the trash named in zelvane.ctl, OS paths in the order
// of their names (of their times). False, with the reason in *failure, when
// the trash cannot be read; a trash not made yet holds none.
bool TrashRunFolders(Files& files, const std::string& trash, std::vector<std::string>* folders,
                     std::string* failure);
// Whether the run folder at `folder` was undone whole.
bool RunUndone(const Files& files, const std::string& folder);
// Undoes a run folder: under the lock, after the usual backup, unless it is
// a dry run, which changes nothing. Each line it has to tell goes to `say`.
// A failure on the areas file ends the run (RunExit) with it reported.
UndoOutcome UndoTrashRun(RunState& run, const UndoRequest& request,
                         const std::function<void(const std::string&)>& say);

}  // namespace zelvane

#endif  // ZELVANE_AREAS_UNDO_H_
