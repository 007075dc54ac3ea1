#include "selector/keys.h"

#include <algorithm>
#include <string>

#include "areas/gate.h"
#include "echoarea/area_line.h"
#include "run/area_list.h"
#include "run/prompt.h"
#include "selector/bulk_marks.h"
#include "selector/quick_find.h"
#include "selector/status_row.h"
#include "terminal/console.h"

namespace zelvane {
namespace {

// A key is known by its value alone (a scan code of console.h, Space or Esc),
// so a typed capital H moves up just as the Up key does. Kept on purpose: the
// capital letters that share a scan code's value act as that key, unless
// QuickFind takes every typed character for its search text.
constexpr uint8_t kSpace = 32;

// From the first row of a page to the last row of the next one: 35 on the
// 18 rows of 80x25.
int NextPageEnd(const ListState& list) { return 2 * list.page_rows - 1; }

// Messages and the Del question stand on row 25 from column 5.
void ShowMessage(RunState& run, const char* text) {
  run.console.GotoXY(kMessageCol, MessageRow(run));
  run.console.SetTextColor(kLightRed);
  run.console.Write(text);
}

void MoveUp(RunState& run, ListState& list) {
  if (list.cursor_index <= 1) return Beep(run);
  if (list.cursor_index <= list.top_index) --list.top_index;
  --list.cursor_index;
}

void MoveDown(RunState& run, ListState& list) {
  if (list.cursor_index >= list.list_count) return Beep(run);
  if (list.cursor_index >= list.top_index + list.page_rows - 1) ++list.top_index;
  ++list.cursor_index;
}

void PageStart(ListState& list) {
  if (list.list_count > 0) list.cursor_index = list.top_index;
}

void PageEnd(ListState& list) {
  if (list.list_count == 0) return;
  list.cursor_index =
      static_cast<uint16_t>(std::min<int>(list.top_index + list.page_rows - 1, list.list_count));
}

// The uneven results are the rule: from top 10, cursor 15 gives top 1, cursor 5.
void PageUp(RunState& run, ListState& list) {
  if (list.list_count == 0) return Beep(run);
  if (list.top_index > list.page_rows) {
    list.cursor_index -= list.page_rows;
    list.top_index -= list.page_rows;
    return;
  }
  if (list.top_index != 1 && list.top_index != list.cursor_index)
    list.cursor_index -= list.top_index;
  else
    list.cursor_index = list.top_index;
  list.top_index = 1;
}

void PageDown(RunState& run, ListState& list) {
  if (list.list_count == 0) return Beep(run);
  if (list.top_index + NextPageEnd(list) < list.list_count) {
    list.cursor_index += list.page_rows;
    list.top_index += list.page_rows;
    return;
  }
  auto last_top = static_cast<uint16_t>(LastTop(list));
  if (list.top_index == last_top) list.cursor_index = list.list_count;
  list.top_index = last_top;
  if (list.cursor_index < list.top_index) list.cursor_index += list.top_index;
  if (list.cursor_index > list.list_count) list.cursor_index = list.list_count;
}

void ToggleMark(RunState& run, ListState& list) {
  if (list.list_count == 0) return Beep(run);
  bool& marked = run.area_list[list.cursor_index - 1].marked;
  if (marked) {
    marked = false;
    --list.marked_count;
  } else {
    marked = true;
    ++list.marked_count;
  }
  if (run.mark_down_flag && list.cursor_index < list.list_count) MoveDown(run, list);
}

// With nothing marked the message takes one read: an extended key leaves its
// scan code for the loop, which then acts on it as a key of its own.
void DeleteKey(RunState& run, ListState& list) {
  if (list.marked_count == 0) {
    ShowMessage(run, "None area(s) selected! Press any key");
    list.last_key = run.console.ReadKey();
    ClearStatusRow(run);
    return;
  }
  bool yes = AskYesNo(run, [&] {
    if (run.mark_keys_flag) {
      std::string count = std::to_string(list.marked_count);
      ShowMessage(run, ("Are YOU deleting these " + count + " area(s)??? (y/n)").c_str());
    } else {
      ShowMessage(run, "Are YOU deleting this area(s)??? (y/n)");
    }
  });
  list.last_key = yes ? 'Y' : 'N';
  ClearStatusRow(run);
  if (yes) DeleteMarked(run, list);
}

void ActOnKey(RunState& run, ListState& list, uint8_t key) {
  switch (key) {
    case kScanUp:
      return MoveUp(run, list);
    case kScanDown:
      return MoveDown(run, list);
    case kScanHome:
      return PageStart(list);
    case kScanEnd:
      return PageEnd(list);
    case kScanPgUp:
      return PageUp(run, list);
    case kScanPgDn:
      return PageDown(run, list);
    case kSpace:
      return ToggleMark(run, list);
    case kScanDel:
      return DeleteKey(run, list);
    case kScanF5:
    case kScanF6:
    case kScanF7:
    case kScanF8:
      return BulkMarkKey(run, list, key);
    default:
      return;  // Left, Right, Esc and every other key
  }
}

// The files go only once the areas file no longer names the area: a run cut
// short before the rewrite leaves both, as a sysop would find them.
void ShowDeleting(RunState& run, const std::string& path) {
  Console& console = run.console;
  console.SetTextColor(kWhite);
  console.GotoXY(kMessageCol, MessageRow(run));
  console.Write("Deleting " + run.charset.ToCells(path));
  ClearStatusRow(run);
}

}  // namespace

int LastTop(const ListState& list) { return std::max(1, list.list_count - (list.page_rows - 1)); }

bool FitWindow(RunState& run, ListState& list) {
  if (!run.window_full_flag) return false;
  Console& console = run.console;
  int cols = 0;
  int rows = 0;
  console.WindowSize(&cols, &rows);
  cols = std::max(cols, kScreenCols);
  rows = std::max(rows, kScreenRows);
  if (cols == console.ScreenCols() && rows == console.ScreenRows()) return false;
  console.SetScreenSize(cols, rows);
  list.page_rows = static_cast<uint16_t>(PageRowsFor(rows));
  // The cursor's area stays on the page; a larger page shows no empty rows
  // while areas above it are left out.
  if (list.cursor_index >= list.top_index + list.page_rows) {
    list.top_index = static_cast<uint16_t>(list.cursor_index - list.page_rows + 1);
  }
  list.top_index = static_cast<uint16_t>(std::min<int>(list.top_index, LastTop(list)));
  DrawFrame(run);
  return true;
}

void DeleteMarked(RunState& run, ListState& list) {
  if (run.debug()) {
    run.console.Wait(1);
  } else {
    for (size_t i = 0; i < list.list_count; ++i) {
      const AreaRecord& area = run.area_list[i];
      if (area.marked) ShowDeleting(run, AreaPath(area.line));
    }
  }
  list.list_count = static_cast<uint16_t>(RemoveMarkedAreas(run, list.list_count));
  if (list.cursor_index > list.list_count) {
    list.top_index -= std::min(list.top_index - 1, list.cursor_index - list.list_count);
    list.cursor_index = list.list_count;
  }
  list.marked_count = 0;
}

void RunKeyLoop(RunState& run, ListState& list) {
  TypeAhead typed;
  // The message of the Del key may have read the 0 of an extended key.
  bool scan_next = false;
  do {
    FitWindow(run, list);
    DrawList(run, list);
    // The list is up: the backup is made, and nothing changes on disk until
    // Esc, so a script may change the file while the operator reads it.
    UnlockAreas(run);
    list.last_key = ReadListKey(run, list, typed);
    bool extended = scan_next || list.last_key == 0;
    if (list.last_key == 0) list.last_key = run.console.ReadKey();
    HighlightRow(run, list, false);
    // The screen is fitted to the window's new size before the next key.
    if (extended && list.last_key == kScanResize) {
      scan_next = false;
      continue;
    }
    if (!QuickFindKey(run, list, typed, extended))
      ActOnKey(run, list, KeyTableValue(run, list.last_key, extended));
    scan_next = list.last_key == 0;
  } while (list.last_key != kEsc);
}

}  // namespace zelvane
