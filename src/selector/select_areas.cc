/*
 * Runs the area list from the switch to the full screen until that is left again. The modes set
 * before the key loop are undone after it, and the screen is cleared before the full screen ends.
 */
#include "selector/select_areas.h"

#include "selector/keys.h"
#include "selector/list_screen.h"
#include "terminal/console.h"

namespace zelvane {

void SelectAreas(RunState& run) {
  Console& console = run.console;
  console.BeginFullScreen();
  ListState list;
  list.list_count = static_cast<uint16_t>(run.AreaCount());
  console.ReportResizes(run.window_full_flag);
  if (!FitWindow(run, list)) DrawFrame(run);
  console.SetTextColor(kWhite);
  console.HideCursor();
  console.UseFunctionKeys(run.mark_keys_flag);
  RunKeyLoop(run, list);
  console.UseFunctionKeys(false);
  console.ReportResizes(false);
  // Colours come before ClearScreen, which fills the cells with them.
  console.SetTextColor(kLightGrey);
  console.SetBackground(kBlack);
  // What follows the list is written on 80x25 again.
  if (run.window_full_flag) console.SetScreenSize(kScreenCols, kScreenRows);
  console.ClearScreen();
  console.EndFullScreen();
}

}  // namespace zelvane
