/*
 * Shows one message at a time on the bottom row, wiping the previous one first.
 */
#include "selector/status_row.h"

#include "terminal/console.h"

namespace zelvane {

int MessageRow(const RunState& run) { return run.console.ScreenRows(); }

int MessageWidth(const RunState& run) { return run.console.ScreenCols() - kMessageCol; }

void ClearStatusRow(RunState& run) {
  run.console.SetTextColor(kWhite);
  run.console.GotoXY(kMessageCol, MessageRow(run));
  run.console.ClearToEndOfRow();
}

void ShowStatus(RunState& run, std::string_view text, uint8_t color) {
  ClearStatusRow(run);
  run.console.SetTextColor(color);
  // Nothing cuts the text here: past MessageWidth it reaches the last column, where writing
  // scrolls the screen.
  run.console.Write(text);
  run.console.SetTextColor(kWhite);
}

}  // namespace zelvane
