// The key loop of the list screen: moving, marking and deleting areas.
#ifndef ZELVANE_SELECTOR_KEYS_H_
#define ZELVANE_SELECTOR_KEYS_H_

#include "run/run_state.h"
#include "selector/list_screen.h"

namespace zelvane {

// The top index of the last page.
int LastTop(const ListState& list);

// With Window Full, gives the screen the window's size (80x25 at least) when
// it has another, with the page that follows from it and the frame drawn
// anew; true when it did.
bool FitWindow(RunState& run, ListState& list);

// Draws the list before every key; returns once Esc has been read.
void RunKeyLoop(RunState& run, ListState& list);
// Erases the bases of the marked areas (not in debug mode) and takes the
// areas out of the list; run.AreaCount() follows list.list_count.
void DeleteMarked(RunState& run, ListState& list);

}  // namespace zelvane

#endif  // ZELVANE_SELECTOR_KEYS_H_
