/*
 * Scripted keys go through the key loop on a test console, and the resulting list state, screen
 * cells and base files are compared with worked expectations. A test fills a SelectorNode with
 * areas, takes a ListState with a chosen top and cursor, plays its keys and then reads both back.
 * RunKeys ends its script with an Esc, so the loop returns even when a test names none. Deleting
 * is checked in two stages: the keys take areas out of the list and record their lines in
 * run.deleted_lines, and the bases go when the areas file is rewritten. The cursor cases call
 * DeleteMarked directly and skip the question.
 */
#include "selector/keys.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "areas/areas_file.h"
#include "echoarea/message_base.h"
#include "run/limits.h"
#include "terminal/console.h"
#include "testing/selector_testing.h"

namespace zelvane {
namespace {

// Whether any cell of the list rows is highlighted.
bool AnyHighlight(const CellScreen& s) {
  // Rows 6 to 23 are the 18 list rows of an 80x25 screen, so the frame and the message row do not
  // count.
  for (int y = 6; y <= 23; ++y) {
    for (int x = 1; x <= 80; ++x) {
      // A highlighted tag is black on light grey, while a plain cell has a black background, so
      // the background alone tells them apart.
      if (s.At(x, y).bg != kBlack) return true;
    }
  }
  return false;
}

// ------------------------------------------------------------- the keys

// The fields of a row of the key table, each named where the row gives it:
// the page's Top and the Cursor before the keys Pressed, WantTop and
// WantCursor after them; a row leaves out what is as usual: 40 Areas,
// MarkDown on, no area marked (WantMarked) and no Beeps.
struct Areas {
  // The constructor is explicit so that a bare number in a table row does not compile; a top and a
  // cursor cannot be swapped unnoticed.
  explicit Areas(int value) : count(value) {}
  int count;
};
struct WithoutMarkDown {};
struct Top {
  explicit Top(uint16_t value) : index(value) {}
  uint16_t index;
};
struct Cursor {
  explicit Cursor(uint16_t value) : index(value) {}
  uint16_t index;
};
struct WantTop {
  explicit WantTop(uint16_t value) : index(value) {}
  uint16_t index;
};
struct WantCursor {
  explicit WantCursor(uint16_t value) : index(value) {}
  uint16_t index;
};
struct WantMarked {
  explicit WantMarked(int value) : count(value) {}
  int count;
};
struct Beeps {
  explicit Beeps(int value) : count(value) {}
  int count;
};

// The keys are a required argument of KeyCase, unlike the optional fields. Both a braced list and
// the vector made by Times fit here.
struct Press {
  explicit Press(std::vector<KeyPress> value) : keys(std::move(value)) {}
  std::vector<KeyPress> keys;
};

// One row of the key table. Its fields may come in any order, because each has a type of its own
// that selects the matching Set.
struct KeyCase {
  // The fold calls Set once for each field, from left to right, after the member defaults are in
  // place. A field given twice keeps its last value, and a type without a Set overload does not
  // compile.
  template <typename... Fields>
  KeyCase(const char* what, const Press& pressed, Fields... fields)
      : name(what), keys(pressed.keys) {
    (Set(fields), ...);
  }
  void Set(Areas f) { areas = f.count; }
  void Set(WithoutMarkDown /*f*/) { mark_down = false; }
  void Set(Top f) { top = f.index; }
  void Set(Cursor f) { cursor = f.index; }
  void Set(WantTop f) { want_top = f.index; }
  void Set(WantCursor f) { want_cursor = f.index; }
  void Set(WantMarked f) { want_marked = f.count; }
  void Set(Beeps f) { beeps = f.count; }

  const char* name;
  std::vector<KeyPress> keys;
  // With 40 areas and 18 rows the last page starts at 40 - 17 = 23, which is why many rows of the
  // table use top 23.
  int areas = 40;
  bool mark_down = true;
  uint16_t top = 1;
  uint16_t cursor = 1;
  // The expected values default to 1, not to the starting top and cursor. A row that starts
  // elsewhere and expects no movement must still say so, as the row for Left and Right does with
  // WantTop(5) and WantCursor(9).
  uint16_t want_top = 1;
  uint16_t want_cursor = 1;
  int want_marked = 0;
  int beeps = 0;
};

// Most rows start from a state that a few keys could reach. In "marks along the way" the first two
// spaces mark areas 1 and 2 and leave the cursor on 3, Up returns to 2, and the third space
// unmarks 2 and moves down again: cursor 3, one mark.
TEST(SelectorKeys, KeyTable) {
  // The PgDn rows follow the two branches of PageDown. On 40 areas from top 1, 1 + 35 is below 40,
  // so top and cursor both move by 18, to 19 and 23. The second press finds 19 + 35 past the end
  // and sets top 23, leaving cursor 23. The third finds the top already there and goes to area 40.
  // On 30 areas the first press sets top 13, and as cursor 1 lies above it, 13 is added to give
  // 14.
  const KeyCase cases[] = {
      {"up within the page", Press({kUp}), Top(5), Cursor(9), WantTop(5), WantCursor(8)},
      {"up on the first row scrolls", Press({kUp}), Top(5), Cursor(5), WantTop(4), WantCursor(4)},
      {"up at area 1 beeps", Press({kUp}), Top(1), Cursor(1), WantTop(1), WantCursor(1), Beeps(1)},
      {"down within the page", Press({kDown}), Top(1), Cursor(1), WantTop(1), WantCursor(2)},
      {"down on the last row scrolls", Press({kDown}), Top(1), Cursor(18), WantTop(2),
       WantCursor(19)},
      {"down at the last area beeps", Press({kDown}), Top(23), Cursor(40), WantTop(23),
       WantCursor(40), Beeps(1)},
      {"left and right do nothing", Press({kLeft, kRight}), Top(5), Cursor(9), WantTop(5),
       WantCursor(9)},
      {"home goes to the page's first row", Press({kHome}), Top(19), Cursor(30), WantTop(19),
       WantCursor(19)},
      {"end goes to the page's last row", Press({kEnd}), Top(19), Cursor(20), WantTop(19),
       WantCursor(36)},
      {"end on a short list", Press({kEnd}), Areas(5), Top(1), Cursor(2), WantTop(1),
       WantCursor(5)},
      {"pgup at top 1 goes to area 1", Press({kPgUp}), Top(1), Cursor(7), WantTop(1),
       WantCursor(1)},
      {"pgup from top 19", Press({kPgUp}), Top(19), Cursor(25), WantTop(1), WantCursor(7)},
      {"pgup from top 10 cursor 15", Press({kPgUp}), Top(10), Cursor(15), WantTop(1),
       WantCursor(5)},
      {"pgup from top 10 cursor 10", Press({kPgUp}), Top(10), Cursor(10), WantTop(1),
       WantCursor(10)},
      {"pgup by a whole page", Press({kPgUp}), Areas(60), Top(37), Cursor(40), WantTop(19),
       WantCursor(22)},
      {"pgdn on 30 areas", Press({kPgDn}), Areas(30), Top(1), Cursor(1), WantTop(13),
       WantCursor(14)},
      {"pgdn on 40 areas", Press({kPgDn}), Top(1), Cursor(5), WantTop(19), WantCursor(23)},
      {"pgdn twice on 40 areas", Press({kPgDn, kPgDn}), Top(1), Cursor(5), WantTop(23),
       WantCursor(23)},
      {"pgdn three times on 40 areas", Press(Times(3, kPgDn)), Top(1), Cursor(5), WantTop(23),
       WantCursor(40)},
      {"pgdn on 18 areas", Press({kPgDn}), Areas(18), Top(1), Cursor(3), WantTop(1),
       WantCursor(18)},
      {"pgdn on 5 areas", Press({kPgDn}), Areas(5), Top(1), Cursor(1), WantTop(1), WantCursor(5)},
      {"space marks and moves down", Press({kSpace}), Top(1), Cursor(3), WantTop(1), WantCursor(4),
       WantMarked(1)},
      {"space on the last row scrolls", Press({kSpace}), Top(1), Cursor(18), WantTop(2),
       WantCursor(19), WantMarked(1)},
      {"space on the last area stays", Press({kSpace}), Top(23), Cursor(40), WantTop(23),
       WantCursor(40), WantMarked(1)},
      {"space without MarkDown stays", Press({kSpace}), WithoutMarkDown(), Top(1), Cursor(3),
       WantTop(1), WantCursor(3), WantMarked(1)},
      {"two spaces without MarkDown", Press({kSpace, kSpace}), WithoutMarkDown(), Top(1), Cursor(3),
       WantTop(1), WantCursor(3)},
      {"marks along the way", Press({kSpace, kSpace, kUp, kSpace}), Top(1), Cursor(1), WantTop(1),
       WantCursor(3), WantMarked(1)},
      {"extended 32 is space", Press({Ext(32)}), WithoutMarkDown(), Top(1), Cursor(3), WantTop(1),
       WantCursor(3), WantMarked(1)},
      {"capital H is up", Press({Typed('H')}), Top(5), Cursor(5), WantTop(4), WantCursor(4)},
      {"capital P is down", Press({Typed('P')}), Top(1), Cursor(18), WantTop(2), WantCursor(19)},
      {"capital G is home", Press({Typed('G')}), Top(19), Cursor(30), WantTop(19), WantCursor(19)},
      {"capital O is end", Press({Typed('O')}), Top(19), Cursor(20), WantTop(19), WantCursor(36)},
      {"capital I is pgup", Press({Typed('I')}), Top(19), Cursor(25), WantTop(1), WantCursor(7)},
      {"capital Q is pgdn", Press({Typed('Q')}), Top(1), Cursor(5), WantTop(19), WantCursor(23)},
      {"other keys do nothing",
       Press({Typed('q'), Typed('h'), Typed('x'), Typed('\r'), Ext(82), Ext(59)}), Top(5),
       Cursor(9), WantTop(5), WantCursor(9)},
      {"empty list beeps", Press({kUp, kDown, kPgUp, kPgDn, kSpace}), Areas(0), Top(1), Cursor(1),
       WantTop(1), WantCursor(1), Beeps(5)},
      {"empty list home and end are silent", Press({kHome, kEnd}), Areas(0), Top(1), Cursor(1),
       WantTop(1), WantCursor(1)},
      {"every one of 300 areas is reached", Press(Times(299, kDown)), Areas(300), Top(1), Cursor(1),
       WantTop(283), WantCursor(300)},
      {"and back again", Press(Times(299, kUp)), Areas(300), Top(283), Cursor(300), WantTop(1),
       WantCursor(1)},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row gets a new node, so marks, tones and clock time from one row cannot reach the next.
    SelectorNode t;
    t.AddNumbered(c.areas);
    t.run.mark_down_flag = c.mark_down;
    ListState list = t.List(c.top, c.cursor);
    RunKeys(t, list, c.keys);
    EXPECT_EQ(list.top_index, c.want_top);
    EXPECT_EQ(list.cursor_index, c.want_cursor);
    EXPECT_EQ(list.marked_count, c.want_marked);
    // The marks are kept twice, as a flag in each area and as a count in the list. Both are
    // compared, since DeleteKey decides by the count while DeleteMarked goes by the flags.
    int flags = 0;
    for (const AreaRecord& a : t.run.area_list) flags += a.marked ? 1 : 0;
    EXPECT_EQ(flags, c.want_marked);
    EXPECT_TRUE(Beeped(t.console, c.beeps));
    // A beep takes 500 ms of the console's clock. The exact total also shows that no other key of
    // the row waits.
    EXPECT_EQ(t.console.now_ms(), 500L * c.beeps);
    EXPECT_EQ(list.list_count, c.areas);
    EXPECT_EQ(list.last_key, kEsc);
    // No byte may be left over: an extended key is two reads, 0 and its scan code, and the loop
    // has to take both.
    EXPECT_EQ(t.console.keys_left(), 0u);
  }
}

// Esc ends the loop by its value, even when it comes as the second byte of an extended key.
TEST(SelectorKeys, ExtendedEscEndsTheLoop) {
  SelectorNode t;
  t.AddNumbered(3);
  ListState list = t.List();
  RunKeys(t, list, {kDown, Ext(kEsc)});
  // The key left over is the closing Esc of RunKeys, which the loop no longer reads.
  EXPECT_EQ(t.console.keys_left(), 1u);
  EXPECT_EQ(list.cursor_index, 2);
}

TEST(SelectorKeys, TheListIsRedrawnBeforeEveryKeyAndLeftPlain) {
  SelectorNode t;
  t.AddNumbered(40);
  ListState list = t.List();
  // A colour set before the loop must still be the current one after it, although drawing and
  // highlighting use others.
  t.console.SetTextColor(kWhite);
  RunKeys(t, list, {kDown, kDown, kPgDn});
  const std::vector<CellScreen>& seen = t.console.seen;
  // Reads: 0 and 80, 0 and 80, 0 and 81, Esc.
  ASSERT_EQ(seen.size(), 7u);
  // The row is cursor - top + 6. PgDn from cursor 3 gives top 19 and cursor 21, so the highlight
  // is on row 8 again, now on AREA.021.
  const int rows[] = {6, 7, 8, 8};
  const char* tags[] = {"AREA.001", "AREA.002", "AREA.003", "AREA.021"};
  // These are the reads that begin a key; the odd ones between them fetch the scan code without a
  // new drawing of the list.
  const size_t reads[] = {0, 2, 4, 6};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const CellScreen& s = seen[reads[k]];
    EXPECT_TRUE(CellsAre(s, 29, rows[k], tags[k], kBlack, kLightGrey));
    int highlighted = 0;
    for (int y = 6; y <= 23; ++y) highlighted += s.At(29, y).bg == kLightGrey ? 1 : 0;
    EXPECT_EQ(highlighted, 1);
  }
  EXPECT_EQ(seen[6].Text(29, 6, 8), "AREA.019");
  EXPECT_EQ(seen[6].At(2, 6).ch, 30);
  // The loop takes the highlight off after each read and before it tests for Esc, so the final
  // screen is plain.
  EXPECT_FALSE(AnyHighlight(t.screen()));
  EXPECT_EQ(t.screen().text_color(), kWhite);
  EXPECT_EQ(t.screen().background(), kBlack);
}

// ------------------------------------------------------------ deletion

// Every file of a base.
const int kBaseFiles = static_cast<int>(MessageBase::Extensions().size());

// Five areas whose base files each exist under echo/, named in lower case
// while the area lines name them in mixed case.
class SelectorDelete : public ::testing::Test {
 protected:
  // The files are put there under lower-case names, so erasing a base works in these tests only if
  // the name in the area line is matched without regard to case.
  void SetUp() override {
    MakeDir(t.node.dir / "echo");
    for (int i = 1; i <= 5; ++i) {
      t.Add(Line(i));
      for (const char* ext : MessageBase::Extensions()) t.node.Put(File(i, ext), "");
    }
  }
  // The third field is the path, with a backslash and capitals: area 2 has Echo\A002, whose files
  // are echo/a002 with each extension.
  static std::string Line(int i) {
    return "EchoArea AREA." + SelectorNode::Number(i) + " Echo\\A" + SelectorNode::Number(i) +
           " -$ -p2:5020/" + std::to_string(i);
  }
  static std::string File(int i, const char* ext) {
    return "echo/a" + SelectorNode::Number(i) + "." + ext;
  }
  // How many of area i's base files are left.
  int FilesLeft(int i) const {
    int left = 0;
    for (const char* ext : MessageBase::Extensions()) left += t.node.Has(File(i, ext)) ? 1 : 0;
    return left;
  }
  // Sets flag and count together, as ToggleMark does. With the count left at 0, Del would show its
  // message instead of the question. Area numbers start at 1.
  void Mark(std::initializer_list<int> areas, ListState& list) {
    for (int i : areas) {
      t.run.area_list[i - 1].marked = true;
      ++list.marked_count;
    }
  }
  std::vector<std::string> Tags() const {
    std::vector<std::string> tags;
    // "EchoArea " takes nine characters and a tag such as AREA.001 eight.
    for (const AreaRecord& a : t.run.area_list) tags.push_back(a.line.substr(9, 8));
    return tags;
  }
  size_t Count(const std::string& text) const {
    const std::string& all = t.console.transcript();
    size_t n = 0;
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
    return n;
  }
  const std::vector<CellScreen>& seen() const { return t.console.seen; }
  // The rewrite after Esc, over an areas file of the listed and the deleted
  // areas: it is what erases the deleted areas' bases.
  bool Rewrite() {
    // The deleted lines come first, so their order differs from the first list. The file must
    // still name them for the rewrite to find something to drop.
    std::vector<std::string> lines(t.run.deleted_lines);
    for (const AreaRecord& a : t.run.area_list) lines.push_back(a.line);
    MakeDir(t.node.dir / "C:");
    MakeDir(t.node.dir / "C:/SQUISH");
    t.node.Put("C:/SQUISH/SQUISH.CFG", CrLf(lines));
    return Completes(RewriteAreasFile, t.run);
  }

  SelectorNode t;
};

// These texts have to match what DeleteKey writes, character for character. The question is the
// form used while run.mark_keys_flag is off; with it on, the number of marked areas is part of the
// text.
const char* const kNoneSelected = "None area(s) selected! Press any key";
const char* const kQuestion = "Are YOU deleting this area(s)??? (y/n)";

// The keys are queued by hand, without the Esc that RunKeys adds. The message reads the Esc itself
// and leaves it in last_key, which ends the loop without another drawing.
TEST_F(SelectorDelete, NothingMarkedThenEscEndsTheSelection) {
  ListState list = t.List(1, 2);
  t.console.Extended(kScanDel);
  t.console.Key(kEsc);
  RunKeyLoop(t.run, list);
  // Reads: 0, 83, then the message's one read.
  ASSERT_EQ(seen().size(), 3u);
  EXPECT_TRUE(CellsAre(seen()[2], 5, 25, kNoneSelected, kLightRed));
  EXPECT_FALSE(AnyHighlight(seen()[2]));
  EXPECT_EQ(t.screen().RowText(25), "");
  EXPECT_EQ(list.last_key, kEsc);
  EXPECT_EQ(list.cursor_index, 2);
  EXPECT_EQ(list.list_count, 5);
}

// The message consumes the x, so it neither moves the cursor nor beeps. The fourth read is the
// closing Esc, on a screen drawn anew.
TEST_F(SelectorDelete, NothingMarkedThenAPlainKeyOnlyClearsTheMessage) {
  ListState list = t.List(1, 2);
  RunKeys(t, list, {kDel, Typed('x')});
  ASSERT_EQ(seen().size(), 4u);
  EXPECT_EQ(seen()[3].RowText(25), "");
  EXPECT_TRUE(CellsAre(seen()[3], 29, 7, "AREA.002", kBlack, kLightGrey));
  EXPECT_EQ(list.cursor_index, 2);
  EXPECT_TRUE(t.console.tones().empty());
}

// Down arrives as 0 and 80. The message reads the 0, scan_next carries that to the next pass, and
// the loop then takes 80 as a scan code: cursor 2 becomes 3.
TEST_F(SelectorDelete, NothingMarkedThenDownMovesDown) {
  ListState list = t.List(1, 2);
  RunKeys(t, list, {kDel, kDown});
  EXPECT_EQ(list.cursor_index, 3);
  EXPECT_EQ(t.screen().RowText(25), "");
  EXPECT_EQ(list.list_count, 5);
}

TEST_F(SelectorDelete, AnsweredNoChangesNothing) {
  for (char no : {'n', 'N'}) {
    SCOPED_TRACE(no);
    // The new list starts with no marks counted, but the flag of area 2 survives the first pass
    // because both passes share one node. Mark sets it again and counts it once.
    ListState list = t.List(1, 4);
    Mark({2}, list);
    // Screens of the first pass are dropped, so index 2 means the question in both passes: the two
    // reads of Del come before it.
    t.console.seen.clear();
    // The pause lets the question appear before the next keys arrive, as it drops those already
    // waiting. The x, Down and Esc are no answer and do not end the question; the Esc does not end
    // the loop either.
    RunKeys(t, list, {kDel, Pause(1), Typed('x'), kDown, Typed(kEsc), Typed(no)});
    // The question waits on row 25 with no tag highlighted.
    ASSERT_GE(seen().size(), 3u);
    EXPECT_TRUE(CellsAre(seen()[2], 5, 25, kQuestion, kLightRed));
    EXPECT_FALSE(AnyHighlight(seen()[2]));
    EXPECT_EQ(t.screen().RowText(25), "");
    EXPECT_EQ(list.list_count, 5);
    EXPECT_EQ(list.cursor_index, 4);
    EXPECT_EQ(list.marked_count, 1);
    EXPECT_EQ(t.run.area_list[1].marked, 1);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(FilesLeft(i), kBaseFiles) << i;
    EXPECT_TRUE(t.run.deleted_lines.empty());
  }
}

// The question drops what was typed before it immediately before it is
// drawn, never after: a key that arrives the moment it is on the screen
// answers it.
TEST_F(SelectorDelete, TheQuestionDropsKeysTypedBeforeItIsDrawnNeverAfter) {
  struct AheadCase {
    const char* what;
    bool typed_once_shown;  // a y the moment the question is drawn
    std::vector<KeyPress> keys;
    bool deleted;
  };
  const AheadCase cases[] = {
      {"a y typed with Del is dropped", false, {kDel, Typed('y'), Pause(1), Typed('n')}, false},
      {"a y typed once it is drawn answers", true, {kDel, Pause(1)}, true},
  };
  for (const AheadCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case has its own node in place of the fixture's, because a case that deletes would
    // leave the next one a shorter list.
    SelectorNode node;
    node.AddNumbered(5);
    ListState list = node.List(1, 2);
    node.run.area_list[1].marked = true;
    list.marked_count = 1;
    // The y is tied to the text appearing on the screen and so falls right after the drawing,
    // where a late flush of the keyboard would lose it.
    if (c.typed_once_shown) node.console.TypeOnceShown(kQuestion, 'y');
    RunKeys(node, list, c.keys);
    EXPECT_EQ(list.list_count, c.deleted ? 4 : 5);
    EXPECT_EQ(node.run.deleted_lines.size(), c.deleted ? 1u : 0u);
    EXPECT_EQ(node.console.keys_left(), 0u);
  }
}

TEST_F(SelectorDelete, AnsweredYesErasesExactlyTheMarkedAreasAndTheirBases) {
  // A known amount of free heap makes the memory given back measurable: two removed areas must add
  // exactly two records.
  t.node.heap = Heap(10000);
  t.console.SetTextColor(kWhite);
  ListState list = t.List(1, 5);
  Mark({2, 3}, list);
  RunKeys(t, list, {kDel, Pause(1), Typed('q'), Typed('y')});

  EXPECT_EQ(Tags(), (std::vector<std::string>{"AREA.001", "AREA.004", "AREA.005"}));
  EXPECT_EQ(t.run.AreaCount(), 3u);
  EXPECT_EQ(list.list_count, 3);
  // Cursor 5 lies past the new end of 3 and moves to it. The top stays, as it is already 1.
  EXPECT_EQ(list.cursor_index, 3);
  EXPECT_EQ(list.top_index, 1);
  EXPECT_EQ(list.marked_count, 0);
  for (const AreaRecord& a : t.run.area_list) EXPECT_EQ(a.marked, 0);
  EXPECT_EQ(t.run.deleted_lines, (std::vector<std::string>{Line(2), Line(3)}));
  EXPECT_EQ(t.node.heap.LargestFreeBlock(), 10000 + 2 * kAreaRecordBytes);

  // Nothing goes while the areas file still names the areas.
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(FilesLeft(i), kBaseFiles) << i;
  EXPECT_EQ(Count("Deleting Echo\\A002"), 1u);
  EXPECT_EQ(Count("Deleting Echo\\A003"), 1u);
  // The search is case-sensitive, so "deleting" in the question is not counted.
  EXPECT_EQ(Count("Deleting "), 2u);

  // The list the operator sees next: three areas, the cursor on the last.
  const CellScreen& next = seen().back();
  EXPECT_EQ(next.RowText(25), "");
  EXPECT_EQ(next.Text(29, 6, 8) + next.Text(29, 7, 8) + next.Text(29, 8, 8),
            "AREA.001AREA.004AREA.005");
  EXPECT_TRUE(CellsAre(next, 29, 8, "AREA.005", kBlack, kLightGrey));
  // Row 9 held AREA.004 before; a shorter list has to blank the rows it no longer fills.
  EXPECT_EQ(next.Text(29, 9, 8), "        ");

  ASSERT_TRUE(Rewrite());
  const int left[] = {kBaseFiles, 0, 0, kBaseFiles, kBaseFiles};
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(FilesLeft(i), left[i - 1]) << i;
}

TEST_F(SelectorDelete, EachEraseShowsItsAreaOnRowTwentyFive) {
  ListState list = t.List(1, 1);
  Mark({2, 4}, list);
  RunKeys(t, list, {kDel, Pause(1), Typed('Y')});
  // Each entry is column, row and colour, then the text. The row is cleared straight after each
  // message, before another key is read, so the screens kept at the reads cannot show it.
  const std::vector<std::string> expected = {"5,25,15:Deleting Echo\\A002",
                                             "5,25,15:Deleting Echo\\A004"};
  EXPECT_EQ(t.console.deleting, expected);
}

TEST_F(SelectorDelete, AFailedOrMissingEraseStopsNoOtherErase) {
  // One file of area 2 refuses to be erased and one of area 3 is already gone. The remaining files
  // of both must still go, and both areas leave the list in either case.
  t.node.faults.FailOn(FileOp::kErase, 1, "A002.sqd");
  std::filesystem::remove(t.node.dir / File(3, "sqp"));
  ListState list = t.List(1, 1);
  Mark({2, 3}, list);
  RunKeys(t, list, {kDel, Pause(1), Typed('Y')});
  EXPECT_EQ(Tags(), (std::vector<std::string>{"AREA.001", "AREA.004", "AREA.005"}));
  EXPECT_EQ(t.screen().RowText(25), "");
  ASSERT_TRUE(Rewrite());
  // The file whose erase failed is the one left; the area's other files were erased.
  EXPECT_EQ(FilesLeft(2), 1);
  EXPECT_TRUE(t.node.Has(File(2, "sqd")));
  EXPECT_EQ(FilesLeft(3), 0);
}

// A typed S has the value 83, the same as the scan code of Del, and the key table goes by that
// value.
TEST_F(SelectorDelete, CapitalSIsTheDelKey) {
  ListState list = t.List(1, 1);
  Mark({1}, list);
  RunKeys(t, list, {Typed('S'), Pause(1), Typed('y')});
  EXPECT_EQ(Tags(), (std::vector<std::string>{"AREA.002", "AREA.003", "AREA.004", "AREA.005"}));
  ASSERT_TRUE(Rewrite());
  EXPECT_EQ(FilesLeft(1), 0);
}

// After the deletion Up, Down, PgUp, PgDn and Space each beep, which makes five, while Home and
// End are silent. Del shows its message, since no mark is left, and the x answers it.
TEST_F(SelectorDelete, EveryAreaDeletedLeavesAnEmptyListThatStillAnswersKeys) {
  ListState list = t.List(1, 5);
  Mark({1, 2, 3, 4, 5}, list);
  RunKeys(t, list,
          {kDel, Pause(1), Typed('Y'), kUp, kDown, kPgUp, kPgDn, kSpace, kHome, kEnd, kDel,
           Typed('x')});
  EXPECT_EQ(list.list_count, 0);
  // The cursor follows the count down to 0. MoveUp and MoveDown compare before they subtract or
  // add, so it stays there.
  EXPECT_EQ(list.cursor_index, 0);
  EXPECT_EQ(list.top_index, 1);
  EXPECT_TRUE(t.run.area_list.empty());
  EXPECT_EQ(t.run.deleted_lines.size(), 5u);
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(FilesLeft(i), kBaseFiles) << i;
  EXPECT_TRUE(Beeped(t.console, 5));
  EXPECT_EQ(Count(kNoneSelected), 1u);

  const CellScreen& last = seen().back();
  for (int y = 6; y <= 23; ++y) {
    EXPECT_EQ(last.Text(5, y, 22) + last.Text(29, y, 52), std::string(74, ' ')) << y;
  }
  EXPECT_EQ(last.At(2, 6).ch, ' ');
  EXPECT_EQ(last.At(2, 23).ch, ' ');
  EXPECT_FALSE(AnyHighlight(last));
}

TEST_F(SelectorDelete, DebugModeErasesNoFile) {
  // Debug mode replaces the messages with a 1 ms wait, but the areas still leave the list and
  // their lines are still recorded.
  t.run.run_mode = kDebugMode;
  // The set-up's look at the areas file aside, the keys touch no file.
  const long before = t.node.faults.operations();
  ListState list = t.List(1, 1);
  Mark({2, 3}, list);
  RunKeys(t, list, {kDel, Pause(1), Typed('y')});
  EXPECT_EQ(Tags(), (std::vector<std::string>{"AREA.001", "AREA.004", "AREA.005"}));
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(FilesLeft(i), kBaseFiles) << i;
  EXPECT_EQ(Count("Deleting"), 0u);
  EXPECT_EQ(t.node.faults.operations(), before);
  // The answer's pause, then the 1 ms that takes the erasing's place.
  EXPECT_EQ(t.console.now_ms(), 1 + 1);
  EXPECT_EQ(t.run.deleted_lines.size(), 2u);
}

TEST_F(SelectorDelete, AnAreaWithoutAPathErasesNoFile) {
  // Files with nothing but an extension for a name are laid out as bait: an empty path joined to
  // the extensions would name exactly these.
  for (const char* ext : MessageBase::Extensions()) t.node.Put(std::string(".") + ext, "");
  t.Add("EchoArea NOPATH");
  t.Add("EchoArea NOPATH.EITHER   ");
  const long before = t.node.faults.operations();
  ListState list = t.List(1, 6);
  Mark({6, 7}, list);
  RunKeys(t, list, {kDel, Pause(1), Typed('y')});
  EXPECT_EQ(list.list_count, 5);
  // Compared before the rewrite, which itself works on files and would change the number.
  EXPECT_EQ(t.node.faults.operations(), before);
  ASSERT_TRUE(Rewrite());
  for (const char* ext : MessageBase::Extensions()) {
    EXPECT_TRUE(t.node.Has(std::string(".") + ext)) << ext;
  }
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(FilesLeft(i), kBaseFiles) << i;
}

struct CursorCase {
  const char* name;
  int areas;
  // An empty list means every area is marked.
  std::vector<int> marked;
  uint16_t top, cursor;
  uint16_t want_top, want_cursor;
};

// The top moves up by as much as the cursor does, but not above 1. With 40 areas less three,
// cursor 40 is 3 past the end: cursor 37, top 23 - 3 = 20. With one of 20 left, the excess is 19
// but the top can give up only 2. When areas before the page go, the index stays and the cursor
// stands on a different area: index 25 now holds what was area 28.
TEST(SelectorDeleteCursor, TheCursorKeepsItsIndexOrGoesToTheNewLastArea) {
  const CursorCase cases[] = {
      {"cursor past the new end", 5, {2, 3}, 1, 5, 1, 3},
      {"index still there", 5, {1, 2}, 1, 3, 1, 3},
      {"window moves up with the cursor", 40, {38, 39, 40}, 23, 40, 20, 37},
      // Two lines rather than one field a line.
      // clang-format off
      {"window stops at the first area", 20,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}, 3, 20, 1, 1},
      // clang-format on
      {"areas before the page", 40, {1, 2, 3}, 19, 25, 19, 25},
      {"every area", 30, {}, 13, 30, 1, 0},
  };
  for (const CursorCase& c : cases) {
    SCOPED_TRACE(c.name);
    SelectorNode t;
    t.run.run_mode = kDebugMode;
    t.AddNumbered(c.areas);
    ListState list = t.List(c.top, c.cursor);
    std::vector<int> marked = c.marked;
    if (marked.empty()) {
      for (int i = 1; i <= c.areas; ++i) marked.push_back(i);
    }
    for (int i : marked) t.run.area_list[i - 1].marked = true;
    list.marked_count = static_cast<uint16_t>(marked.size());
    DeleteMarked(t.run, list);
    EXPECT_EQ(list.top_index, c.want_top);
    EXPECT_EQ(list.cursor_index, c.want_cursor);
    EXPECT_EQ(list.list_count, c.areas - static_cast<int>(marked.size()));
    EXPECT_EQ(t.run.AreaCount(), list.list_count);
    EXPECT_EQ(list.marked_count, 0);
  }
}

// With 300 areas the indexes do not fit in a byte. After 299 times Down the top is 283 and the
// cursor 300; Space marks the last area without moving. Its removal puts the cursor 1 past the
// end, so both go up by one, to 282 and 299.
TEST(SelectorDeleteCursor, OneOfThreeHundredAreasLeavesTwoHundredNinetyNine) {
  SelectorNode t;
  t.run.run_mode = kDebugMode;
  t.AddNumbered(300);
  ListState list = t.List();
  std::vector<KeyPress> keys = Times(299, kDown);
  keys.insert(keys.end(), {kSpace, kDel, Pause(1), Typed('y')});
  RunKeys(t, list, keys);
  EXPECT_EQ(t.run.AreaCount(), 299u);
  EXPECT_EQ(t.run.area_list.back().line, SelectorNode::Numbered(299));
  EXPECT_EQ(t.run.deleted_lines, std::vector<std::string>{SelectorNode::Numbered(300)});
  EXPECT_EQ(list.top_index, 282);
  EXPECT_EQ(list.cursor_index, 299);
}

}  // namespace
}  // namespace zelvane
