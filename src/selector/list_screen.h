// The list screen: the fixed frame, the window of 18 rows onto the area list
// (more, and wider, on the whole window of a larger terminal), the scroll
// marks and the highlighted tag of the area under the cursor.
#ifndef ZELVANE_SELECTOR_LIST_SCREEN_H_
#define ZELVANE_SELECTOR_LIST_SCREEN_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "run/run_state.h"

namespace zelvane {

// Rows of the window onto the list on the 80x25 screen, and where the first
// one is on screen. A screen of more rows gives the window as many more; the
// lower frame line and the message row stay the last two.
constexpr int kPageRows = 18;
constexpr int kFirstListRow = 6;

// The rows of the frame around the window; rows 1 to 5 are written line
// after line from the top.
constexpr int kTopFrameRow = 1;
constexpr int kTitleRow = 5;

// The columns of a list row: bars and the scroll marks, then the fields. The
// address takes 14 columns at least; a longer one runs on. The tag takes the
// rest of the row but its last column.
constexpr int kLeftBarCol = 1;
constexpr int kScrollCol = 2;
constexpr int kRightBarCol = 3;
constexpr int kMarkCol = 5;
constexpr int kAddressCol = 7;
constexpr int kAddressWidth = 14;
constexpr int kStatusCol = 23;
constexpr int kStatusWidth = 4;
constexpr int kTagCol = 29;

// Where the labels stand on the top frame row and the titles on row 5.
constexpr int kModeLabelCol = 4;
constexpr int kDebugLabelCol = 18;
constexpr int kStatusTitleCol = 22;

// The selector's own state; it lives only while SelectAreas runs.
struct ListState {
  uint16_t list_count = 0;
  uint16_t cursor_index = 1;
  uint16_t top_index = 1;
  uint16_t marked_count = 0;
  uint8_t last_key = 0;
  // The rows of the window: the screen's rows less the 7 of the frame.
  uint16_t page_rows = kPageRows;
};

// The page of a screen of that many rows.
constexpr int PageRowsFor(int screen_rows) { return screen_rows - 7; }

// The path whole when it has at most `width` characters (15 or more), else
// its first `first_chars` characters at most, "..." and a tail of at least 12
// characters: `width` characters in all (the header's 59 on 80 columns).
std::string ShortenPath(std::string_view path, uint8_t first_chars, size_t width);

// Everything but the list rows: drawn once per selection.
void DrawFrame(RunState& run);
// All rows of the page and both scroll marks, then the highlight.
void DrawList(RunState& run, const ListState& list);
// Rewrites the cursor's tag highlighted (on) or plain; leaves 15 on 0.
void HighlightRow(RunState& run, const ListState& list, bool on);

}  // namespace zelvane

#endif  // ZELVANE_SELECTOR_LIST_SCREEN_H_
