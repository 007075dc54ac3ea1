#include "run/area_list.h"

#include "platform/heap.h"

namespace zelvane {

void AddArea(RunState& run, std::string_view line) {
  run.heap.Take(kAreaRecordBytes);
  run.AreaList.push_back(AreaRecord{LineText::ViewOf(line), false});
}

size_t RemoveMarkedAreas(RunState& run, size_t count) {
  size_t kept = 0;
  for (size_t i = 0; i < count; ++i) {
    AreaRecord& area = run.AreaList[i];
    if (area.marked) {
      run.DeletedLines.push_back(area.line);
      run.heap.Give(kAreaRecordBytes);
    } else {
      if (kept != i) run.AreaList[kept] = area;
      ++kept;
    }
  }
  run.AreaList.resize(kept);
  return kept;
}

void ReleaseAreas(RunState& run) {
  for (size_t i = 0; i < run.AreaList.size(); ++i) run.heap.Give(kAreaRecordBytes);
  run.AreaList.clear();
  run.AreaList.shrink_to_fit();
  run.AreasText.Release();
}

}  // namespace zelvane
