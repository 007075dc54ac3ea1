// Type-ahead on the list screen (QuickFind Yes): letters of either case,
// Cyrillic ones too, digits and . _ - ! & + typed within a second of each
// other move the cursor to the first area whose tag starts with them;
// Ctrl-Home and Ctrl-End go to the first and the last area. Row 25 shows the
// text while it is typed.
#ifndef ZELVANE_SELECTOR_QUICK_FIND_H_
#define ZELVANE_SELECTOR_QUICK_FIND_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "run/run_state.h"
#include "selector/list_screen.h"

namespace zelvane {

// Keys typed within this time of the one before belong to one search text.
constexpr long kTypeAheadMs = 1000;

struct TypeAhead {
  std::string text;
  long last_key_ms = 0;  // when the last key was read
};

bool IsFindChar(uint8_t key);
// The first area, counting from 1, whose tag starts with the text (typed
// cells), case folded by the files' set; 0 when there is none.
int FindArea(const RunState& run, const ListState& list, std::string_view text);
// Puts the cursor on the area; the window moves only when the area is off
// the page, and then starts with it, or shows the last page.
void JumpTo(ListState& list, int index);

// Shows what row 25 holds while the loop waits (the search text, else the
// area info when that is on) and reads a key; a search text whose second has
// passed is dropped first.
uint8_t ReadListKey(RunState& run, const ListState& list, TypeAhead& typed);
// Acts on a key that QuickFind gives a meaning; false leaves the key to the
// key table, after row 25 has been cleared of the text or the info.
bool QuickFindKey(RunState& run, ListState& list, TypeAhead& typed, bool extended);
// The key table's value of a key: with QuickFind a typed character other
// than Space is never a command; without it, Ctrl-Home and Ctrl-End stay the
// Home and End that terminals gave for them before. With MarkKeys, the
// bulk-mark keys give kScanF5 to kScanF8.
uint8_t KeyTableValue(const RunState& run, uint8_t key, bool extended);

}  // namespace zelvane

#endif  // ZELVANE_SELECTOR_QUICK_FIND_H_
