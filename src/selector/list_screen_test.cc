/*
 * Draws the list screen on the test console and compares single cells, text and colours together,
 * with literal expectations. The checks move inwards: the fixed frame, the header path, then the
 * list rows with their marks, highlight and overlong fields. Each case gets a fresh SelectorNode,
 * whose run state and areas are set before drawing, because DrawFrame and DrawList read them at
 * that moment. Where leftovers matter, a test dirties cells or draws twice on one node, so that
 * only a real overwrite or clear passes. The last test goes through RunKeyLoop and looks at the
 * screen recorded when a key was read.
 */
#include "selector/list_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "run/banner.h"
#include "selector/keys.h"
#include "terminal/console.h"
#include "testing/selector_testing.h"

namespace zelvane {
namespace {

// FrameLine's result on 80 columns, spelled out: 80 - 1 - 16 = 63 equals signs and the 16
// characters of the quit label. Its substr(n) is what the line shows from column n + 1 on.
const std::string kFrame =
    "===============================================================[Esc to quit]===";

// ---------------------------------------------------------------- the frame

struct ModeCase {
  RunMode run_mode;
  const char* label;
  int label_color;
  const char* debug_label;
  int debug_color;
};

TEST(ListFrame, RowsTextsAndColoursForEachRunMode) {
  // The secure and debug labels are chosen independently of each other, so the four combinations
  // cover both branches of each choice.
  const ModeCase cases[] = {
      {kNormalMode, "[Normal mode]", kLightGreen, "============", kRed},
      {kSecureMode, "[Secure mode]", kLightRed, "============", kRed},
      {kDebugMode, "[Normal mode]", kLightGreen, "<Debug mode>", kYellow},
      {kDebugMode + kSecureMode, "[Secure mode]", kLightRed, "<Debug mode>", kYellow},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(std::string(c.label) + c.debug_label);
    SelectorNode t("C:\\FIDO\\SQUISH.CFG");
    t.run.run_mode = c.run_mode;
    // Leftovers of the start-up lines, in a colour the frame must not keep.
    t.console.SetBackground(kGreen);
    t.console.GotoXY(5, 25);
    t.console.Write("Reading zelvane.ctl... Done.");
    DrawFrame(t.run);
    const CellScreen& s = t.screen();

    EXPECT_TRUE(CellsAre(s, 1, 1, "===", kRed));
    EXPECT_TRUE(CellsAre(s, 4, 1, c.label, c.label_color));
    // The mode label's 13 characters fill columns 4 to 16 and the debug label's 12 fill 18 to 29.
    // Columns 17 and 30 must therefore still show the red line beneath.
    EXPECT_TRUE(CellsAre(s, 17, 1, "=", kRed));
    EXPECT_TRUE(CellsAre(s, 18, 1, c.debug_label, c.debug_color));
    EXPECT_TRUE(CellsAre(s, 30, 1, kFrame.substr(29), kRed));
    EXPECT_TRUE(CellsAre(s, 80, 1, " ", kLightGrey));
    EXPECT_TRUE(CellsAre(s, 1, 2, StartBanner(), kRed));
    EXPECT_TRUE(CellsAre(s, 1, 3,
                         "Up/Dn/PgUp/PgDn/Home/End select area, Space to mark area, Del to "
                         "delete area(s)",
                         kGreen));
    EXPECT_TRUE(CellsAre(s, 1, 4, "Squish config file: C:\\FIDO\\SQUISH.CFG", kLightGrey));
    EXPECT_EQ(s.RowText(4), "Squish config file: C:\\FIDO\\SQUISH.CFG");

    // Row 5 is a frame line with the titles written over it: columns 7 to 20, 22 to 27 and 29 to
    // 38. The gaps at 21 and 28 and the rest from 39 keep the line's own colour.
    EXPECT_TRUE(CellsAre(s, 1, 5, "======", kLightGrey));
    EXPECT_TRUE(CellsAre(s, 7, 5, "AreaTo Address", kBrown));
    EXPECT_TRUE(CellsAre(s, 21, 5, "=", kLightGrey));
    EXPECT_TRUE(CellsAre(s, 22, 5, "Status", kBrown));
    EXPECT_TRUE(CellsAre(s, 28, 5, "=", kLightGrey));
    EXPECT_TRUE(CellsAre(s, 29, 5, "Area names", kBrown));
    EXPECT_TRUE(CellsAre(s, 39, 5, kFrame.substr(38), kLightGrey));

    EXPECT_TRUE(CellsAre(s, 1, 24, kFrame, kLightGrey));
    for (int y = 6; y <= 23; ++y) {
      SCOPED_TRACE(y);
      // The first and last list rows, 6 and 23, have no bars, as their column 2 is where DrawList
      // puts the scroll marks.
      bool barred = y >= 7 && y <= 22;
      EXPECT_EQ(s.Text(1, y, 3), barred ? "| |" : "   ");
      if (barred) {
        EXPECT_TRUE(CellsAre(s, 1, y, "|", kLightGrey));
        EXPECT_TRUE(CellsAre(s, 3, y, "|", kLightGrey));
      }
      EXPECT_EQ(s.Text(4, y, 77), std::string(77, ' '));
    }
    EXPECT_EQ(s.RowText(25), "");
    // DrawFrame sets the black background before it clears. In the other order, cells that no
    // later write reaches would stay green.
    for (int y = 1; y <= 25; ++y) {
      for (int x = 1; x <= 80; ++x) ASSERT_EQ(s.At(x, y).bg, kBlack) << x << "," << y;
    }
  }
}

// ------------------------------------------------------- the header path

std::string PathOfLength(size_t length) {
  const std::string digits = "abcdefghijklmnopqrstuvwxyz0123456789";
  // Neighbouring characters differ, so a head or tail cut one place off changes the text and fails
  // the comparison.
  std::string path = "C:\\";
  while (path.size() < length) path += digits[path.size() % digits.size()];
  return path;
}

struct HeaderCase {
  size_t length;
  uint8_t first_chars;
  size_t tail_from;  // 0: shown whole
};

TEST(ListHeader, LongPathsAreShortenedToFiftyNineCharacters) {
  // The tail starts at length - (59 - 3 - first_chars): for 60 and 12 that is 60 - 44 = 16. A head
  // of 44 is the longest that still leaves the least tail of 12, and 59 is the longest path shown
  // whole.
  const HeaderCase cases[] = {
      {10, 12, 0}, {59, 3, 0},   {59, 12, 0},  {59, 44, 0},
      {60, 3, 7},  {60, 12, 16}, {60, 44, 48}, {255, 12, 211},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.length) + " chars, first " + std::to_string(c.first_chars));
    std::string path = PathOfLength(c.length);
    std::string expected =
        c.tail_from == 0 ? path : path.substr(0, c.first_chars) + "..." + path.substr(c.tail_from);
    EXPECT_EQ(ShortenPath(path, c.first_chars, 59), expected);
    EXPECT_LE(expected.size(), 59u);

    // On the screen row 4 ends by column 79, so row 5 keeps its frame line.
    SelectorNode t(path);
    t.run.path_first_chars = c.first_chars;
    DrawFrame(t.run);
    EXPECT_EQ(t.screen().RowText(4), "Squish config file: " + expected);
    EXPECT_EQ(t.screen().Text(1, 5, 6), "======");
    // Only the displayed copy is shortened; the path in the run state must stay whole.
    EXPECT_EQ(t.run.areas_file.path, path);
  }
}

// --------------------------------------------------------- the list rows

TEST(ListRows, EachRowShowsMarkAddressStatusAndTag) {
  SelectorNode t;
  t.Add("EchoArea AREA.ONE echo\\one -$ -p2:5020/1");
  t.Add("EchoArea AREA.TWO echo\\two -0 -p2:5020/2.5 -$");
  t.Add("EchoArea AREA.THREE echo\\three");
  // The vector counts from 0 and list indexes from 1, so this is the area at index 2, on screen
  // row 7.
  t.run.area_list[1].marked = true;
  t.Show(t.List(1, 2));
  const CellScreen& s = t.screen();

  EXPECT_TRUE(CellsAre(s, 2, 6, " ", kWhite));
  EXPECT_TRUE(CellsAre(s, 5, 6, " ", kWhite));
  EXPECT_TRUE(CellsAre(s, 7, 6, "2:5020/1      ", kWhite));
  EXPECT_TRUE(CellsAre(s, 23, 6, "Here", kWhite));
  EXPECT_TRUE(CellsAre(s, 29, 6, "AREA.ONE", kWhite));

  EXPECT_TRUE(CellsAre(s, 5, 7, "-", kWhite));
  EXPECT_TRUE(CellsAre(s, 7, 7, "2:5020/2.5    ", kWhite));
  EXPECT_TRUE(CellsAre(s, 23, 7, "Pass", kYellow));
  // The highlight covers just the tag's 8 cells, columns 29 to 36; column 37 is already plain
  // again.
  EXPECT_TRUE(CellsAre(s, 29, 7, "AREA.TWO", kBlack, kLightGrey));
  EXPECT_TRUE(CellsAre(s, 37, 7, " ", kWhite, kBlack));

  EXPECT_TRUE(CellsAre(s, 7, 8, std::string(14, ' '), kWhite));
  EXPECT_TRUE(CellsAre(s, 23, 8, "Here", kWhite));
  EXPECT_TRUE(CellsAre(s, 29, 8, "AREA.THREE", kWhite));

  for (int y = 9; y <= 23; ++y) {
    SCOPED_TRACE(y);
    EXPECT_TRUE(CellsAre(s, 5, y, " ", kWhite));
    EXPECT_TRUE(CellsAre(s, 7, y, std::string(14, ' '), kWhite));
    EXPECT_TRUE(CellsAre(s, 23, y, "    ", kWhite));
    EXPECT_EQ(s.Text(29, y, 52), std::string(52, ' '));
  }
  // The columns between the fields keep the frame's bars and blanks.
  EXPECT_EQ(s.Text(1, 7, 4), "| | ");
  EXPECT_EQ(s.Text(21, 7, 2) + s.Text(27, 7, 2), "    ");
  EXPECT_EQ(s.text_color(), kWhite);
  EXPECT_EQ(s.background(), kBlack);
}

TEST(ListRows, RedrawingAfterAMoveLeavesOnlyTheNewHighlight) {
  SelectorNode t;
  t.AddNumbered(3);
  DrawList(t.run, t.List(1, 1));
  // DrawList rewrites each row plain before it highlights the cursor's tag, so the old highlight
  // on row 6 goes without a HighlightRow call to turn it off.
  DrawList(t.run, t.List(1, 3));
  EXPECT_TRUE(CellsAre(t.screen(), 29, 6, "AREA.001", kWhite));
  EXPECT_TRUE(CellsAre(t.screen(), 29, 8, "AREA.003", kBlack, kLightGrey));
  HighlightRow(t.run, t.List(1, 3), false);
  EXPECT_TRUE(CellsAre(t.screen(), 29, 8, "AREA.003", kWhite));
}

struct ScrollCase {
  int areas;
  uint16_t top;
  char up;
  char down;
};

TEST(ListRows, ScrollMarksShowWhatLiesBeyondThePage) {
  // The down mark needs top + 18 - 1 < areas. With 19 areas, top 1 gives 18 < 19 and shows it,
  // while top 2 gives 19 < 19 and does not. The up mark needs a top above 1.
  const ScrollCase cases[] = {
      {0, 1, ' ', ' '}, {18, 1, ' ', ' '}, {19, 1, ' ', 31}, {19, 2, 30, ' '}, {40, 2, 30, 31},
  };
  for (const ScrollCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.areas) + " areas, top " + std::to_string(c.top));
    SelectorNode t;
    t.AddNumbered(c.areas);
    DrawList(t.run, t.List(c.top, c.top));
    EXPECT_TRUE(CellsAre(t.screen(), 2, 6, std::string(1, c.up), kWhite));
    EXPECT_TRUE(CellsAre(t.screen(), 2, 23, std::string(1, c.down), kWhite));
  }
}

TEST(ListRows, AnEmptyListHasEighteenEmptyRowsAndNoHighlight) {
  SelectorNode t;
  // The cursor index is 1 even with no areas, so HighlightRow has to return on a count of 0 before
  // it looks up area_list[0].
  t.Show(t.List(1, 1));
  for (int y = 6; y <= 23; ++y) {
    EXPECT_EQ(t.screen().Text(4, y, 77), std::string(77, ' ')) << y;
    for (int x = 1; x <= 80; ++x) EXPECT_EQ(t.screen().At(x, y).bg, kBlack);
  }
}

TEST(ListRows, MarkedAreasShowTheMarkSetting) {
  struct MarkCase {
    const char* mark;
    char shown;  // in column 5 of a marked row
  };
  const MarkCase cases[] = {{"-", '-'}, {"*", '*'}, {"", 'X'}};
  for (const MarkCase& c : cases) {
    SCOPED_TRACE(c.mark);
    SelectorNode t;
    t.AddNumbered(2);
    t.run.settings_table->SetValue(kSettingMark, c.mark);
    t.run.area_list[0].marked = true;  // any non-zero value is set
    // An empty mark writes nothing, so what stood in column 5 stays.
    t.console.GotoXY(5, 6);
    t.console.Write("X");
    t.console.GotoXY(5, 7);
    t.console.Write("X");
    // DrawRow clears from column 21 rightwards only, so column 5 changes just by what is written
    // there: the mark on the first row, a blank on the unmarked second.
    DrawList(t.run, t.List(1, 2));
    EXPECT_EQ(t.screen().At(5, 6).ch, c.shown);
    EXPECT_EQ(t.screen().At(5, 7).ch, ' ');
  }
}

// Cut where the frame lines end: the next row keeps its bars and mark, and
// the last list row leaves the lower frame line whole.
TEST(ListRows, ALongTagIsCutAtColumnSeventyNine) {
  // The tag has 60 characters, but columns 29 to 79 hold 80 - 29 = 51. A cut one character late
  // would put the 52nd A in column 80.
  const std::string tag = std::string(52, 'A') + "BCDEFGHI";
  // The cursor's tag is written a second time by HighlightRow, so the cut is checked both
  // highlighted and plain.
  for (uint16_t cursor : {1, 2}) {
    SCOPED_TRACE(cursor);
    SelectorNode t;
    t.Add("EchoArea " + tag + " echo\\long");
    t.Add("EchoArea SHORT echo\\short");
    t.Show(t.List(1, cursor));
    const CellScreen& s = t.screen();
    if (cursor == 1) {
      EXPECT_TRUE(CellsAre(s, 29, 6, std::string(51, 'A'), kBlack, kLightGrey));
    } else {
      EXPECT_TRUE(CellsAre(s, 29, 6, std::string(51, 'A'), kWhite));
      EXPECT_TRUE(CellsAre(s, 29, 7, "SHORT", kBlack, kLightGrey));
    }
    EXPECT_EQ(s.At(80, 6).ch, ' ');
    EXPECT_EQ(s.Text(1, 7, 6), "| |   ");
  }
  SelectorNode t;
  // With 17 short areas before it, the long tag lands on row 23, directly above the lower frame
  // line.
  t.AddNumbered(17);
  t.Add("EchoArea " + tag + " echo\\long");
  t.Show(t.List(1, 18));
  EXPECT_EQ(t.screen().RowText(23).substr(28), std::string(51, 'A'));
  EXPECT_EQ(t.screen().RowText(24),
            "===============================================================[Esc to quit]===");
}

TEST(ListRows, ALongAddressRunsOnOverStatusAndTag) {
  const std::string address = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
  SelectorNode t;
  t.Add("EchoArea FIRST echo\\first");
  t.Add("EchoArea SECOND.AREA.TAG echo\\second -p" + address + " -$");
  t.Show(t.List(1, 1));
  const CellScreen& s = t.screen();
  // The 30 characters run from column 7 to 36. The status, written later, covers Q to T in columns
  // 23 to 26, and the address covers the tag's first 8 characters, so the tag reappears at column
  // 37.
  EXPECT_TRUE(CellsAre(s, 7, 7, "ABCDEFGHIJKLMNOP", kWhite));
  EXPECT_TRUE(CellsAre(s, 23, 7, "Here", kWhite));
  EXPECT_TRUE(CellsAre(s, 27, 7, "UVWXYZ0123", kWhite));
  EXPECT_EQ(s.RowText(7).substr(36), "REA.TAG");

  // On the cursor's row the highlight puts the tag back.
  DrawList(t.run, t.List(1, 2));
  EXPECT_TRUE(CellsAre(s, 27, 7, "UV", kWhite));
  EXPECT_TRUE(CellsAre(s, 29, 7, "SECOND.AREA.TAG", kBlack, kLightGrey));

  // A row shows its own area only: once empty, nothing of the run-on stays.
  t.run.area_list.pop_back();
  // Row 7 is now past the end of the list: its address field is overwritten with 14 blanks and the
  // rest is cleared from column 21.
  DrawList(t.run, t.List(1, 1));
  EXPECT_EQ(s.Text(7, 7, 74), std::string(74, ' '));
}

// PgDn from a page of long addresses to one of short ones: the columns left
// of and right of the status (21, 22, 27, 28), which only a long address
// reaches, are blank again on every row of the new page.
TEST(ListRows, ShortAddressesClearWhatLongOnesLeft) {
  SelectorNode t;
  for (int i = 1; i <= 18; ++i) {
    std::string address = i % 2 ? "9:9904/5005.554" : "999:9999/9999.99";  // 15, 16
    if (i == 18) address = "1234:5678/9012.345678";                        // 21
    if (i == 17) address = "1234:5678/9012.3456789";                       // 22
    t.Add("EchoArea LONG." + SelectorNode::Number(i) + " echo\\l -p" + address);
  }
  for (int i = 19; i <= 36; ++i) {
    t.Add("EchoArea SHORT." + SelectorNode::Number(i) + " echo\\s" + (i == 36 ? "" : " -p9:99/1"));
  }
  t.Show(t.List(1, 1));
  // Confirms that the first page really fills the gap columns, without which the later check would
  // prove nothing. Row 6 has 15 characters and reaches column 21; row 22 has 22 and reaches column
  // 28.
  EXPECT_EQ(t.screen().Text(21, 6, 2), "4 ");
  EXPECT_EQ(t.screen().Text(27, 22, 2), "89");
  t.console.Extended(kScanPgDn);
  t.console.Key(kEsc);
  ListState list = t.List(1, 1);
  RunKeyLoop(t.run, list);
  // Read: the 0 and the scan code of PgDn, then Esc on the new page.
  ASSERT_EQ(t.console.seen.size(), 3u);
  const CellScreen& s = t.console.seen[2];
  for (int y = 6; y <= 23; ++y) {
    SCOPED_TRACE(y);
    EXPECT_EQ(s.Text(21, y, 2) + s.Text(27, y, 2), "    ");
    std::string address = y == 23 ? "" : "9:99/1";
    address.resize(14, ' ');
    // Columns 7 to 28 in one piece: 14 of address, 2 blank, 4 of status, 2 blank. Row 23 holds
    // area 36, which has no address.
    EXPECT_EQ(s.Text(7, y, 22), address + "  Here  ");
  }
}

}  // namespace
}  // namespace zelvane
