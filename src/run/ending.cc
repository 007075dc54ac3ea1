#include "run/ending.h"

#include "platform/console.h"
#include "platform/heap.h"
#include "platform/run_exit.h"

namespace zelvane {

void ReleaseAreas(RunState& run) {
  for (size_t i = 0; i < run.AreaList.size(); ++i) run.heap.Give(kAreaRecordBytes);
  run.AreaList.clear();
  run.AreaList.shrink_to_fit();
}

void EndRun(RunState& run) {
  ReleaseAreas(run);
  FreeKeywordTable(run.SettingsTable, run.heap);
  FreeKeywordTable(run.AreaFileTable, run.heap);
  throw RunExit{0, ""};
}

void NormalEnd(RunState& run) {
  FreeKeywordTable(run.SettingsTable, run.heap);
  run.console.WriteLine("Zelvane 0.22");
  run.console.WriteLine("All OK. Bye.");
  run.console.ShowCursor();
}

}  // namespace zelvane
