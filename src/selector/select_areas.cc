#include "selector/select_areas.h"

#include "platform/console.h"
#include "selector/keys.h"
#include "selector/list_screen.h"

namespace zelvane {

void SelectAreas(RunState& run) {
  Console& console = run.console;
  console.BeginFullScreen();
  ListState list;
  list.ListCount = static_cast<uint16_t>(run.AreaCount());
  console.ReportResizes(run.WindowFullFlag);
  if (!FitWindow(run, list)) DrawFrame(run);
  console.SetTextColor(kWhite);
  console.HideCursor();
  console.UseFunctionKeys(run.MarkKeysFlag);
  RunKeyLoop(run, list);
  console.UseFunctionKeys(false);
  console.ReportResizes(false);
  console.SetTextColor(kLightGrey);
  console.SetBackground(kBlack);
  // What follows the list is written on 80x25 again.
  if (run.WindowFullFlag) console.SetScreenSize(kScreenCols, kScreenRows);
  console.ClearScreen();
  console.EndFullScreen();
}

}  // namespace zelvane
