// The names of the files the run writes beside the areas file: its backup,
// the new backup while it is written, and the temporary file of the rewrite.
#ifndef ZELVANE_RUN_OUTPUT_NAMES_H_
#define ZELVANE_RUN_OUTPUT_NAMES_H_

#include <string>
#include <string_view>
#include <vector>

#include "run/run_state.h"

namespace zelvane {

// The path without its last three characters, plus the suffix.
std::string DerivedName(std::string_view path, std::string_view suffix);
// DerivedName of the areas file, its own name as the folder holds it (so
// squish-areas.bak stands beside squish-areas.cfg, whatever case the path is
// written in).
std::string OutputName(const RunState& run, std::string_view suffix);
// The name the new backup is written under until it is whole.
std::string NewBackupName(const RunState& run);
// An older backup, `generation` 1 to 8 steps before the newest: the bak rule
// with ba1 .. ba8.
std::string OlderBackupName(const RunState& run, int generation);
// Every name above the run writes: bak, bak.new, tmp and the older backups
// it keeps, from one look at the areas file's name on disk.
std::vector<std::string> OutputNames(const RunState& run);

}  // namespace zelvane

#endif  // ZELVANE_RUN_OUTPUT_NAMES_H_
