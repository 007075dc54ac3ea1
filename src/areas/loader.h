// Loading the EchoArea lines of the areas file, and their order by tag.
#ifndef ZELVANE_AREAS_LOADER_H_
#define ZELVANE_AREAS_LOADER_H_

#include <string_view>

#include "fs/text_reader.h"
#include "run/run_state.h"

namespace zelvane {

// A line that begins with "EchoArea", in this case, in the first column. The
// loader and the rewrite agree on this one test.
bool IsAreaLine(std::string_view line);
// Reads the area lines into run.area_list (within the area and memory limits),
// pauses in debug mode, clears the marks and sorts by tag; or ends the run.
void LoadAreas(RunState& run);
// The same from `read` when it holds the areas file open (BackupAreasFileInto
// read it under the lock): its lines again, the file not read twice before
// the list.
void LoadAreasFrom(RunState& run, TextReader& read);

}  // namespace zelvane

#endif  // ZELVANE_AREAS_LOADER_H_
