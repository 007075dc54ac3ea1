#include "run/ending.h"

#include "process/heap.h"
#include "process/run_exit.h"
#include "run/banner.h"
#include "terminal/console.h"

namespace zelvane {

void ReleaseRun(RunState& run) {
  ReleaseAreas(run);
  FreeKeywordTable(run.settings_table, run.heap);
  FreeKeywordTable(run.area_file_table, run.heap);
}

void EndRun(RunState& run) {
  ReleaseRun(run);
  // Kept on purpose: every orderly end, one after an error message included,
  // exits with 0.
  throw RunExit{0, "", run.last_failure};
}

void NormalEnd(RunState& run) {
  FreeKeywordTable(run.settings_table, run.heap);
  run.console.WriteLine(VersionLine());
  run.console.WriteLine("All OK. Bye.");
  run.console.ShowCursor();
}

}  // namespace zelvane
