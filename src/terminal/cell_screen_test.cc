/*
 * Checks the cell model's edge rules on a default 80x25 screen: wrapping and scrolling, the
 * colours that clearing leaves, and cursor moves off the screen.
 */
#include "terminal/cell_screen.h"

#include <gtest/gtest.h>

namespace zelvane {
namespace {

TEST(CellScreen, WritingAtColumn80WrapsAndTheLastRowScrolls) {
  CellScreen screen;
  screen.SetTextColor(kYellow);
  screen.GotoXY(79, 1);
  // 'a' and 'b' fill columns 79 and 80, so 'c' lands in column 1 of row 2 and the cursor ends in
  // column 2.
  screen.Write("abc");
  EXPECT_EQ(screen.Text(79, 1, 2), "ab");
  EXPECT_EQ(screen.At(1, 2).ch, 'c');
  EXPECT_EQ(screen.At(1, 2).fg, kYellow);
  EXPECT_EQ(screen.col(), 2);
  EXPECT_EQ(screen.row(), 2);

  screen.GotoXY(1, 25);
  screen.Write("bottom");
  screen.EndLine();
  EXPECT_EQ(screen.row(), 25);
  EXPECT_EQ(screen.RowText(24), "bottom");
  EXPECT_EQ(screen.RowText(25), "");
  EXPECT_EQ(screen.RowText(1), "c");  // row 2 moved up

  screen.GotoXY(80, 25);
  // One character in the corner scrolls without an EndLine, so 'z' is found on row 24.
  screen.Write("z");
  EXPECT_EQ(screen.RowText(24), std::string(79, ' ') + "z");
  EXPECT_EQ(screen.col(), 1);
  EXPECT_EQ(screen.row(), 25);
}

TEST(CellScreen, ClearingUsesTheCurrentColours) {
  CellScreen screen;
  screen.Write("hello world");
  screen.SetBackground(kRed);
  screen.GotoXY(6, 1);
  screen.ClearToEndOfRow();
  EXPECT_EQ(screen.RowText(1), "hello");
  // Clearing starts in the cursor's own column: 6 turns red, 5 keeps its black.
  EXPECT_EQ(screen.At(6, 1).bg, kRed);
  EXPECT_EQ(screen.At(5, 1).bg, kBlack);
  EXPECT_EQ(screen.col(), 6);
  screen.SetBackground(kBlack);
  screen.ClearScreen();
  EXPECT_EQ(screen.RowText(1), "");
  EXPECT_EQ(screen.At(80, 25).bg, kBlack);
  EXPECT_EQ(screen.col(), 1);
  EXPECT_EQ(screen.row(), 1);
}

TEST(CellScreen, OutOfRangePositionsAreIgnored) {
  CellScreen screen;
  screen.GotoXY(5, 5);
  screen.GotoXY(81, 1);
  // Row 3 is valid, but a bad column drops the whole move.
  screen.GotoXY(0, 3);
  screen.GotoXY(3, 26);
  EXPECT_EQ(screen.col(), 5);
  EXPECT_EQ(screen.row(), 5);
}

}  // namespace
}  // namespace zelvane
