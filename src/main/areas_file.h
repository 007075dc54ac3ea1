// Backup of the areas file before loading, and its rewrite after the list.
#ifndef ZELVANE_MAIN_AREAS_FILE_H_
#define ZELVANE_MAIN_AREAS_FILE_H_

#include <string>
#include <string_view>

#include "main/run_state.h"

namespace zelvane {

// The path without its last three characters, plus the suffix.
std::string DerivedName(std::string_view path, std::string_view suffix);
void BackupAreasFile(RunState& run);
void RewriteAreasFile(RunState& run);

}  // namespace zelvane

#endif  // ZELVANE_MAIN_AREAS_FILE_H_
