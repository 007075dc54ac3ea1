// Test support shared by the loader and the areas-file tests.
#ifndef ZELVANE_TESTING_AREAS_TESTING_H_
#define ZELVANE_TESTING_AREAS_TESTING_H_

#include <gtest/gtest.h>

#include <string>

#include "testing/fixture.h"

namespace zelvane {

// A run state over the node, its settings tables made, the areas file at `path`.
inline RunState AreasState(Node& node, const std::string& path = "AREAS.BBS") {
  RunState run = node.State();
  UseDefaultSettings(run, path);
  return run;
}

// "Error!" in light red right after the progress text, the message in light
// red on the next row, and light grey again afterwards.
inline void ExpectFatal(const Node& node, const std::string& progress, const std::string& message) {
  const CellScreen& screen = node.console.screen();
  int row = 1;
  while (row < kScreenRows && screen.RowText(row) != progress + "Error!") ++row;
  ASSERT_EQ(screen.RowText(row), progress + "Error!");
  const int split = static_cast<int>(progress.size());
  for (int col = 1; col <= split + 6; ++col) {
    EXPECT_EQ(screen.At(col, row).fg, col <= split ? kLightGrey : kLightRed) << "column " << col;
  }
  // The screen keeps no trailing blanks, and code 6 ends with one.
  std::string shown = message;
  shown.erase(shown.find_last_not_of(' ') + 1);
  EXPECT_EQ(screen.RowText(row + 1), shown);
  for (int col = 1; col <= static_cast<int>(message.size()); ++col) {
    EXPECT_EQ(screen.At(col, row + 1).fg, kLightRed) << "column " << col;
  }
  EXPECT_EQ(screen.text_color(), kLightGrey);
}

}  // namespace zelvane

#endif  // ZELVANE_TESTING_AREAS_TESTING_H_
