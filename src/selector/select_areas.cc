#include "selector/select_areas.h"

#include "platform/console.h"
#include "selector/keys.h"
#include "selector/list_screen.h"

namespace zelvane {

void SelectAreas(RunState& run) {
  Console& console = run.console;
  console.BeginFullScreen();
  DrawFrame(run);
  ListState list;
  list.ListCount = static_cast<uint16_t>(run.AreaCount());
  console.SetTextColor(kWhite);
  console.HideCursor();
  console.UseFunctionKeys(run.MarkKeysFlag);
  RunKeyLoop(run, list);
  console.UseFunctionKeys(false);
  console.SetTextColor(kLightGrey);
  console.SetBackground(kBlack);
  console.ClearScreen();
  console.EndFullScreen();
}

}  // namespace zelvane
