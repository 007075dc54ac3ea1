// The last row of the list screen (row 25 of 80x25), from column 5: the Del
// key's messages and question, the "Deleting" texts, the search text and the
// area info.
#ifndef ZELVANE_SELECTOR_STATUS_ROW_H_
#define ZELVANE_SELECTOR_STATUS_ROW_H_

#include <string_view>

#include "run/run_state.h"

namespace zelvane {

constexpr int kMessageCol = 5;

int MessageRow(const RunState& run);
// Columns 5 to the last but one (75 on 80 columns): a text this long leaves
// the last column alone.
int MessageWidth(const RunState& run);

// Clears the row from column 5; leaves text colour 15.
void ClearStatusRow(RunState& run);
// Clears the row and writes the text in the colour; leaves 15 on 0.
void ShowStatus(RunState& run, std::string_view text, uint8_t color);

}  // namespace zelvane

#endif  // ZELVANE_SELECTOR_STATUS_ROW_H_
