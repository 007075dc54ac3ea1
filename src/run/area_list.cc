/*
 * Keeps the list and its heap charge in step: kAreaRecordBytes is taken before a record is
 * appended and given back for each one removed or released.
 */
#include "run/area_list.h"

#include "process/heap.h"

namespace zelvane {

void AddArea(RunState& run, std::string_view line) {
  run.heap.Take(kAreaRecordBytes);
  run.area_list.push_back(AreaRecord{LineText::ViewOf(line), false});
}

size_t RemoveMarkedAreas(RunState& run, size_t count) {
  size_t kept = 0;
  for (size_t i = 0; i < count; ++i) {
    AreaRecord& area = run.area_list[i];
    if (area.marked) {
      run.deleted_lines.push_back(area.line);
      run.heap.Give(kAreaRecordBytes);
    } else {
      // With the middle of three marked, the third moves to index 1 and kept ends at 2.
      if (kept != i) run.area_list[kept] = area;
      ++kept;
    }
  }
  run.area_list.resize(kept);
  return kept;
}

void ReleaseAreas(RunState& run) {
  for (size_t i = 0; i < run.area_list.size(); ++i) run.heap.Give(kAreaRecordBytes);
  run.area_list.clear();
  run.area_list.shrink_to_fit();
  run.areas_text.Release();
}

}  // namespace zelvane
