/*
 * Runs SelectAreas as a whole on a recording console. The keys are queued before the call, since
 * it returns only after Esc; the first recorded screen then shows what was drawn before any key,
 * and the run state and the final screen show what was left behind.
 */
#include "selector/select_areas.h"

#include <gtest/gtest.h>

#include "terminal/console.h"
#include "testing/selector_testing.h"

namespace zelvane {
namespace {

TEST(SelectAreas, ShowsTheListOnAFullScreenAndLeavesItCleared) {
  SelectorNode t;
  t.AddNumbered(3);
  TypeDeleteArea(t.console, 2);
  SelectAreas(t.run);

  // The first screen: frame, the areas from the top, the cursor on area 1.
  const CellScreen& first = t.console.seen.front();
  EXPECT_EQ(first.RowText(1).substr(0, 17), "===[Normal mode]=");
  EXPECT_EQ(first.RowText(6), "      2:5020/1        Here  AREA.001");
  EXPECT_TRUE(CellsAre(first, 29, 6, "AREA.001", kBlack, kLightGrey));
  EXPECT_TRUE(CellsAre(first, 29, 7, "AREA.002", kWhite));
  EXPECT_FALSE(first.cursor_visible());

  EXPECT_EQ(t.run.AreaCount(), 2u);
  // Index 1 now holds the third area: the list closed up over the deleted one.
  EXPECT_EQ(t.run.area_list[1].line, SelectorNode::Numbered(3));
  EXPECT_EQ(t.console.full_screen_entries(), 1);
  EXPECT_FALSE(t.console.full_screen());
  // The cursor stays hidden until the run's normal end shows it.
  EXPECT_FALSE(t.screen().cursor_visible());
  // Colours are compared too, so a clear in the list's own white would fail although the screen
  // looks empty.
  for (int y = 1; y <= 25; ++y) {
    for (int x = 1; x <= 80; ++x) {
      ASSERT_EQ(t.screen().At(x, y), (Cell{' ', kLightGrey, kBlack})) << x << "," << y;
    }
  }
  EXPECT_EQ(t.screen().text_color(), kLightGrey);
  EXPECT_EQ(t.screen().col(), 1);
  EXPECT_EQ(t.screen().row(), 1);
}

TEST(SelectAreas, MarksLeftAtEscDeleteNothing) {
  SelectorNode t;
  t.AddNumbered(3);
  // Space only marks area 1. Without Del the mark is still set on return, and no line goes to
  // deleted_lines.
  t.console.Type(" ");
  t.console.Key(kEsc);
  SelectAreas(t.run);
  EXPECT_EQ(t.run.AreaCount(), 3u);
  EXPECT_NE(t.run.area_list[0].marked, 0);
  EXPECT_TRUE(t.run.deleted_lines.empty());
}

TEST(SelectAreas, AnEmptyListStillShowsItsFrame) {
  SelectorNode t;
  t.run.run_mode = kDebugMode + kSecureMode;
  t.console.Key(kEsc);
  SelectAreas(t.run);
  const CellScreen& first = t.console.seen.front();
  EXPECT_EQ(first.RowText(1).substr(0, 30), "===[Secure mode]=<Debug mode>=");
  // Columns 4 to 80 of the 18 list rows; the bars and the scroll mark stand to the left of them.
  for (int y = 6; y <= 23; ++y) EXPECT_EQ(first.Text(4, y, 77), std::string(77, ' ')) << y;
  EXPECT_EQ(t.run.AreaCount(), 0u);
}

}  // namespace
}  // namespace zelvane
