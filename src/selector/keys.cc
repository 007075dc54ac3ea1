#include "selector/keys.h"

#include <algorithm>
#include <string>

#include "areas/gate.h"
#include "echoarea/area_line.h"
#include "platform/console.h"
#include "run/area_list.h"
#include "run/prompt.h"
#include "selector/bulk_marks.h"
#include "selector/quick_find.h"
#include "selector/status_row.h"

namespace zelvane {
namespace {

// A key is known by its value alone (a scan code of console.h, Space or Esc),
// so a typed capital H moves up just as the Up key does. Kept on purpose: the
// capital letters that share a scan code's value act as that key, unless
// QuickFind takes every typed character for its search text.
constexpr uint8_t kSpace = 32;

// From the first row of a page to the last row of the next one: 35 on the
// 18 rows of 80x25.
int NextPageEnd(const ListState& list) { return 2 * list.PageRows - 1; }

// Messages and the Del question stand on row 25 from column 5.
void ShowMessage(RunState& run, const char* text) {
  run.console.GotoXY(kMessageCol, MessageRow(run));
  run.console.SetTextColor(kLightRed);
  run.console.Write(text);
}

void MoveUp(RunState& run, ListState& list) {
  if (list.CursorIndex <= 1) return Beep(run);
  if (list.CursorIndex <= list.TopIndex) --list.TopIndex;
  --list.CursorIndex;
}

void MoveDown(RunState& run, ListState& list) {
  if (list.CursorIndex >= list.ListCount) return Beep(run);
  if (list.CursorIndex >= list.TopIndex + list.PageRows - 1) ++list.TopIndex;
  ++list.CursorIndex;
}

void PageStart(ListState& list) {
  if (list.ListCount > 0) list.CursorIndex = list.TopIndex;
}

void PageEnd(ListState& list) {
  if (list.ListCount == 0) return;
  list.CursorIndex =
      static_cast<uint16_t>(std::min<int>(list.TopIndex + list.PageRows - 1, list.ListCount));
}

// The uneven results are the rule: from top 10, cursor 15 gives top 1, cursor 5.
void PageUp(RunState& run, ListState& list) {
  if (list.ListCount == 0) return Beep(run);
  if (list.TopIndex > list.PageRows) {
    list.CursorIndex -= list.PageRows;
    list.TopIndex -= list.PageRows;
    return;
  }
  if (list.TopIndex != 1 && list.TopIndex != list.CursorIndex)
    list.CursorIndex -= list.TopIndex;
  else
    list.CursorIndex = list.TopIndex;
  list.TopIndex = 1;
}

void PageDown(RunState& run, ListState& list) {
  if (list.ListCount == 0) return Beep(run);
  if (list.TopIndex + NextPageEnd(list) < list.ListCount) {
    list.CursorIndex += list.PageRows;
    list.TopIndex += list.PageRows;
    return;
  }
  auto lastTop = static_cast<uint16_t>(LastTop(list));
  if (list.TopIndex == lastTop) list.CursorIndex = list.ListCount;
  list.TopIndex = lastTop;
  if (list.CursorIndex < list.TopIndex) list.CursorIndex += list.TopIndex;
  if (list.CursorIndex > list.ListCount) list.CursorIndex = list.ListCount;
}

void ToggleMark(RunState& run, ListState& list) {
  if (list.ListCount == 0) return Beep(run);
  bool& marked = run.AreaList[list.CursorIndex - 1].marked;
  if (marked) {
    marked = false;
    --list.MarkedCount;
  } else {
    marked = true;
    ++list.MarkedCount;
  }
  if (run.MarkDownFlag && list.CursorIndex < list.ListCount) MoveDown(run, list);
}

// With nothing marked the message takes one read: an extended key leaves its
// scan code for the loop, which then acts on it as a key of its own.
void DeleteKey(RunState& run, ListState& list) {
  if (list.MarkedCount == 0) {
    ShowMessage(run, "None area(s) selected! Press any key");
    list.LastKey = run.console.ReadKey();
    ClearStatusRow(run);
    return;
  }
  if (run.MarkKeysFlag) {
    std::string count = std::to_string(list.MarkedCount);
    ShowMessage(run, ("Are YOU deleting these " + count + " area(s)??? (y/n)").c_str());
  } else {
    ShowMessage(run, "Are YOU deleting this area(s)??? (y/n)");
  }
  bool yes = AskYesNo(run);
  list.LastKey = yes ? 'Y' : 'N';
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
  console.Write("Deleting " + run.Charset.ToCells(path));
  ClearStatusRow(run);
}

}  // namespace

int LastTop(const ListState& list) { return std::max(1, list.ListCount - (list.PageRows - 1)); }

bool FitWindow(RunState& run, ListState& list) {
  if (!run.WindowFullFlag) return false;
  Console& console = run.console;
  int cols = 0;
  int rows = 0;
  console.WindowSize(&cols, &rows);
  cols = std::max(cols, kScreenCols);
  rows = std::max(rows, kScreenRows);
  if (cols == console.ScreenCols() && rows == console.ScreenRows()) return false;
  console.SetScreenSize(cols, rows);
  list.PageRows = static_cast<uint16_t>(PageRowsFor(rows));
  // The cursor's area stays on the page; a larger page shows no empty rows
  // while areas above it are left out.
  if (list.CursorIndex >= list.TopIndex + list.PageRows) {
    list.TopIndex = static_cast<uint16_t>(list.CursorIndex - list.PageRows + 1);
  }
  list.TopIndex = static_cast<uint16_t>(std::min<int>(list.TopIndex, LastTop(list)));
  DrawFrame(run);
  return true;
}

void DeleteMarked(RunState& run, ListState& list) {
  if (run.debug()) {
    run.console.Wait(1);
  } else {
    for (size_t i = 0; i < list.ListCount; ++i) {
      const AreaRecord& area = run.AreaList[i];
      if (area.marked) ShowDeleting(run, AreaPath(area.line));
    }
  }
  list.ListCount = static_cast<uint16_t>(RemoveMarkedAreas(run, list.ListCount));
  if (list.CursorIndex > list.ListCount) {
    list.TopIndex -= std::min(list.TopIndex - 1, list.CursorIndex - list.ListCount);
    list.CursorIndex = list.ListCount;
  }
  list.MarkedCount = 0;
}

void RunKeyLoop(RunState& run, ListState& list) {
  TypeAhead typed;
  // The message of the Del key may have read the 0 of an extended key.
  bool scanNext = false;
  do {
    FitWindow(run, list);
    DrawList(run, list);
    // The list is up: the backup is made, and nothing changes on disk until
    // Esc, so a script may change the file while the operator reads it.
    UnlockAreas(run);
    list.LastKey = ReadListKey(run, list, typed);
    bool extended = scanNext || list.LastKey == 0;
    if (list.LastKey == 0) list.LastKey = run.console.ReadKey();
    HighlightRow(run, list, false);
    // The screen is fitted to the window's new size before the next key.
    if (extended && list.LastKey == kScanResize) {
      scanNext = false;
      continue;
    }
    if (!QuickFindKey(run, list, typed, extended))
      ActOnKey(run, list, KeyTableValue(run, list.LastKey, extended));
    scanNext = list.LastKey == 0;
  } while (list.LastKey != kEsc);
}

}  // namespace zelvane
