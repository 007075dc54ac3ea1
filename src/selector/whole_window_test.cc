// The list screen on the whole window of a larger terminal (Window Full).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "selector/keys.h"
#include "selector/select_areas.h"
#include "terminal/console.h"
#include "testing/fixture.h"
#include "testing/selector_testing.h"

namespace zelvane {
namespace {

// A list of `areas` numbered areas, Window Full on, in a window of cols x rows.
struct WholeWindow : SelectorNode {
  WholeWindow(int areas, int cols, int rows, const std::string& path = "C:\\SQUISH\\SQUISH.CFG")
      : SelectorNode(path) {
    AddNumbered(areas);
    run.window_full_flag = true;
    console.set_window(cols, rows);
  }
};

// The last screen seen at a key read while the screen had this size.
const CellScreen* LastSeen(const RecordingConsole& console, int cols, int rows) {
  const CellScreen* found = nullptr;
  for (const CellScreen& s : console.seen) {
    if (s.width() == cols && s.height() == rows) found = &s;
  }
  return found;
}

struct PageCase {
  const char* name;
  int rows;  // of a window 120 wide
  int areas;
  uint16_t top, cursor;
  std::vector<KeyPress> keys;
  uint16_t want_top, want_cursor;
};

// 50 rows give 43 list rows: pages of 43, 42 from a page's first row to its
// last, 85 to the last row of the next page.
TEST(WholeWindow, PageKeysScaleWithTheRows) {
  const PageCase cases[] = {
      {"pgdn steps 43", 50, 200, 1, 5, {kPgDn}, 44, 48},
      {"pgdn twice", 50, 200, 1, 5, {kPgDn, kPgDn}, 87, 91},
      {"pgdn with the next page's end past the list", 50, 80, 1, 5, {kPgDn}, 38, 43},
      {"pgdn on the last page goes to the last area", 50, 80, 38, 40, {kPgDn}, 38, 80},
      {"pgup steps 43", 50, 200, 87, 91, {kPgUp}, 44, 48},
      {"pgup from top 44", 50, 200, 44, 50, {kPgUp}, 1, 7},
      {"pgup from top 43 keeps the uneven rule", 50, 200, 43, 50, {kPgUp}, 1, 7},
      {"end goes to row 43", 50, 200, 1, 2, {kEnd}, 1, 43},
      {"down on row 42 stays on the page", 50, 200, 1, 42, {kDown}, 1, 43},
      {"down on row 43 scrolls", 50, 200, 1, 43, {kDown}, 2, 44},
      {"space on row 43 scrolls", 50, 200, 1, 43, {kSpace}, 2, 44},
      {"the last of 100 areas ends the last page", 50, 100, 1, 1, Times(99, kDown), 58, 100},
      {"30 rows: pgdn steps 23", 30, 200, 1, 5, {kPgDn}, 24, 28},
      {"25 rows: the pages of today", 25, 40, 1, 5, {kPgDn}, 19, 23},
      {"24 rows: the 80x25 screen", 24, 40, 1, 5, {kPgDn}, 19, 23},
  };
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.name);
    WholeWindow t(c.areas, 120, c.rows);
    ListState list = t.List(c.top, c.cursor);
    FitWindow(t.run, list);
    EXPECT_EQ(list.page_rows, std::max(c.rows, 25) - 7);
    RunKeys(t, list, c.keys);
    EXPECT_EQ(list.top_index, c.want_top);
    EXPECT_EQ(list.cursor_index, c.want_cursor);
    EXPECT_EQ(t.console.keys_left(), 0u);
  }
}

TEST(WholeWindow, TheFrameTheRowsAndTheHeaderFillTheWindow) {
  const std::string path = "/srv/fido/" + std::string(130, 'p') + "/squish.cfg";
  WholeWindow t(0, 120, 50, path);
  const std::string long_tag(100, 'T');
  for (int i = 1; i <= 100; ++i) {
    t.Add(i == 60 ? "EchoArea " + long_tag + " echo\\long -$" : SelectorNode::Numbered(i));
  }
  t.console.Extended(kScanPgDn);
  t.console.Key(kEsc);
  SelectAreas(t.run);

  const CellScreen& first = t.console.seen[0];
  ASSERT_EQ(first.width(), 120);
  ASSERT_EQ(first.height(), 50);
  const std::string frame = std::string(103, '=') + "[Esc to quit]===";
  EXPECT_EQ(first.RowText(1).substr(29), frame.substr(29));
  EXPECT_EQ(first.RowText(5).substr(38), frame.substr(38));
  EXPECT_EQ(first.RowText(49), frame);
  EXPECT_EQ(first.RowText(50), "");
  // The header's path takes 99 columns: row 4 ends by column 119.
  EXPECT_EQ(first.RowText(4),
            "Squish config file: " + path.substr(0, 12) + "..." + path.substr(path.size() - 84));
  // 43 list rows, bars on rows 7 to 47, the down mark on row 48.
  EXPECT_EQ(first.Text(1, 6, 3), "   ");
  EXPECT_EQ(first.Text(1, 7, 3), "| |");
  EXPECT_EQ(first.Text(1, 47, 3), "| |");
  EXPECT_EQ(first.Text(1, 48, 3), std::string(" ") + kDownMark + " ");
  EXPECT_EQ(first.Text(29, 48, 8), "AREA.043");
  EXPECT_TRUE(CellsAre(first, 29, 6, "AREA.001", kBlack, kLightGrey));

  // PgDn: 43 rows on; the long tag, area 60, cut at column 119.
  const CellScreen& paged = t.console.seen.back();
  EXPECT_TRUE(CellsAre(paged, 29, 6, "AREA.044", kBlack, kLightGrey));
  EXPECT_EQ(paged.At(2, 6).ch, static_cast<uint8_t>(kUpMark));
  EXPECT_EQ(paged.Text(29, 60 - 44 + 6, 92), long_tag.substr(0, 91) + " ");

  // After the list, 80x25 again, cleared.
  EXPECT_EQ(t.console.ScreenCols(), 80);
  EXPECT_EQ(t.console.ScreenRows(), 25);
  EXPECT_EQ(t.screen().RowText(1), "");
}

struct ResizeStep {
  int cols, rows;                // the window
  int screen_cols, screen_rows;  // the screen it gives
  int top;                       // the area on the first list row
};

// The cursor stays on area 80 through each resize, on screen every time;
// a taller page moves up rather than show empty rows under the last area.
TEST(WholeWindow, AResizeKeepsTheCursorsAreaOnScreen) {
  const ResizeStep steps[] = {
      {120, 50, 120, 50, 38},  // 79 Downs from the top: area 80 on row 43
      {100, 30, 100, 30, 58},  // the page of 23 ends at the cursor
      {120, 60, 120, 60, 48},  // the page of 53 ends at area 100
      {60, 20, 80, 25, 63},    // smaller than 80x25: the 80x25 screen
  };
  WholeWindow t(100, 120, 50);
  Queue(t.console, Times(79, kDown));
  for (const ResizeStep& step : steps) {
    if (&step != steps) t.console.ResizeWindow(step.cols, step.rows);
    t.console.Pause(10);
  }
  t.console.Key(kEsc);
  SelectAreas(t.run);

  for (const ResizeStep& step : steps) {
    SCOPED_TRACE(std::to_string(step.cols) + "x" + std::to_string(step.rows));
    const CellScreen* s = LastSeen(t.console, step.screen_cols, step.screen_rows);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Text(29, 6, 8), "AREA." + SelectorNode::Number(step.top));
    const int cursor_row = 80 - step.top + 6;
    EXPECT_LE(cursor_row, step.screen_rows - 2);
    EXPECT_TRUE(CellsAre(*s, 29, cursor_row, "AREA.080", kBlack, kLightGrey));
    EXPECT_EQ(s->RowText(step.screen_rows - 1).size(), static_cast<size_t>(step.screen_cols - 1));
  }
  EXPECT_EQ(t.console.keys_left(), 0u);
}

// A resize while the Del question stands leaves the question to its answer;
// the list then fits the window.
TEST(WholeWindow, AResizeDuringTheQuestionWaitsForItsAnswer) {
  WholeWindow t(100, 120, 50);
  t.console.Type(" ");
  t.console.Extended(kScanDel);
  t.console.Pause(10);
  t.console.ResizeWindow(120, 30);
  t.console.Pause(10);
  t.console.Type("n");
  t.console.Key(kEsc);
  SelectAreas(t.run);
  EXPECT_EQ(t.run.AreaCount(), 100u);
  const CellScreen* asked = LastSeen(t.console, 120, 50);
  ASSERT_NE(asked, nullptr);
  EXPECT_EQ(asked->RowText(50), "    Are YOU deleting this area(s)??? (y/n)");
  const CellScreen* after = LastSeen(t.console, 120, 30);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->RowText(30), "");
  EXPECT_EQ(after->Text(1, 5 + 23, 8), std::string(" ") + kDownMark + "    2:");
}

// Without the keyword a larger window, and a resize of it, leave the 80x25
// screen and its pages as they are.
TEST(WholeWindow, WithoutTheKeywordTheScreenStaysEightyByTwentyFive) {
  WholeWindow t(100, 120, 50);
  t.run.window_full_flag = false;
  t.console.Extended(kScanPgDn);
  t.console.ResizeWindow(150, 60);
  t.console.Extended(kScanPgDn);
  t.console.Key(kEsc);
  SelectAreas(t.run);
  for (const CellScreen& s : t.console.seen) {
    EXPECT_EQ(s.width(), 80);
    EXPECT_EQ(s.height(), 25);
  }
  EXPECT_TRUE(CellsAre(t.console.seen.back(), 29, 6, "AREA.037", kBlack, kLightGrey));
}

// The keyword in zelvane.ctl, through a whole run.
TEST(WholeWindow, TheKeywordTurnsItOn) {
  struct Case {
    const char* line;
    int rows;
  } cases[] = {{"Window Full", 50}, {"Window full", 50}, {"Window 80x25", 25}, {"", 25}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Node node;
    node.Put("zelvane.ctl", CrLf({"Squish areas.cfg", c.line}));
    node.Put("areas.cfg", CrLf({"EchoArea ONE one -$"}));
    RecordingConsole console;
    console.set_window(120, 50);
    console.Key(kEsc);
    ASSERT_EQ(node.RunOn(console), 0) << node.err.str();
    ASSERT_FALSE(console.seen.empty());
    EXPECT_EQ(console.seen.front().height(), c.rows);
    EXPECT_EQ(console.seen.front().Text(29, 6, 3), "ONE");
  }
}

}  // namespace
}  // namespace zelvane
