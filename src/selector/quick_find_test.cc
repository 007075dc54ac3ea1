/*
 * Feeds scripted keys to the list screen's key loop and checks where the window and cursor end,
 * how often it beeped and what row 25 held. A table covers the search rules and the keys around
 * them; two longer runs look at the timed waits and at capitals typed while an area is marked. The
 * last tests call FindArea directly to check case folding and the conversion of typed cells to the
 * set of the areas file. Time is the scripted console's own, so pauses are exact to the
 * millisecond.
 */
#include "selector/quick_find.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/console.h"
#include "testing/selector_testing.h"

namespace zelvane {
namespace {

constexpr KeyPress kCtrlHome = Ext(kScanCtrlHome), kCtrlEnd = Ext(kScanCtrlEnd);

// The areas of the key table: AREA.001 .. AREA.040, then these, in list
// order (the selector searches the list as it stands).
const char* const kNamed[] = {"LINUX.DEV", "LINUX-RU", "Mixed.Case", "RU.LINUX", "0.ALL_DAY-!&+"};
// 40 numbered areas and the 5 named ones, which become areas 41 to 45. With 18 rows on a page the
// last top is 45 - 18 + 1 = 28.
constexpr int kAllAreas = 45;  // last top 28

// Just the count kAllAreas brings in the named tags; any other count, 0 included, gives numbered
// areas alone.
void AddAreas(SelectorNode& t, int areas) {
  if (areas != kAllAreas) return t.AddNumbered(areas);
  t.AddNumbered(40);
  for (const char* tag : kNamed) t.Add(std::string("EchoArea ") + tag + " echo\\x -$");
}

// One run of the key loop: the window and cursor it starts from, the keys, and the state it must
// end in. The Esc that ends the run is not among the keys.
struct FindCase {
  const char* name;
  bool quick_find;
  int areas;
  uint16_t top, cursor;
  std::vector<KeyPress> keys;
  uint16_t want_top, want_cursor;
  int beeps;
  std::string row25;  // as the operator sees it when Esc is read
};

// A found area moves the window only when it is off the page. From top 1, "area.01" finds area 10,
// which is on rows 1 to 18 of the list, so the top stays 1; "area.02" finds area 20, which becomes
// the top; "l" finds area 41, but the top stops at 28 so that the last page is full.
TEST(QuickFind, KeyTable) {
  // A key exactly 1000 ms after the one before still extends the text; at 1001 ms it starts a new
  // one. The time runs from the key before, even when that key beeped: 900 ms after the missed z,
  // i still makes "li", while 1200 ms after it m stands alone. A miss takes back just its own
  // character, so "linz" leaves "lin" and the cursor on area 41.
  const FindCase cases[] = {
      {"a letter goes to its first area, the last page shown", true, kAllAreas, 1, 1, Text("l"), 28,
       41, 0, "    Find: l"},
      {"more letters narrow the search", true, kAllAreas, 1, 1, Text("linux-"), 28, 42, 0,
       "    Find: linux-"},
      {"on the page only the cursor moves", true, kAllAreas, 1, 1, Text("area.01"), 1, 10, 0,
       "    Find: area.01"},
      {"below the page the area becomes the first row", true, kAllAreas, 1, 1, Text("area.02"), 20,
       20, 0, "    Find: area.02"},
      {"above the page likewise", true, kAllAreas, 28, 30, Text("a"), 1, 1, 0, "    Find: a"},
      {"each key moves the cursor on", true, kAllAreas, 28, 30, Text("area.005"), 1, 5, 0,
       "    Find: area.005"},
      {"a miss beeps and loses its last character", true, kAllAreas, 1, 1, Text("linz"), 28, 41, 1,
       "    Find: lin"},
      {"a miss on the first character leaves no text", true, kAllAreas, 5, 9, Text("q"), 5, 9, 1,
       ""},
      {"case is ignored", true, kAllAreas, 1, 1, Text("mixed.c"), 28, 43, 0, "    Find: mixed.c"},
      {"digits and . _ - ! & +", true, kAllAreas, 1, 1, Text("0.all_day-!&+"), 28, 45, 0,
       "    Find: 0.all_day-!&+"},
      {"a key a second later still belongs to the text",
       true,
       kAllAreas,
       1,
       1,
       {Typed('l'), Pause(1000), Typed('i')},
       28,
       41,
       0,
       "    Find: li"},
      {"a second without a key starts a new text",
       true,
       kAllAreas,
       1,
       1,
       {Typed('l'), Pause(1001), Typed('m')},
       28,
       43,
       0,
       "    Find: m"},
      {"a beep's wait is part of the second",
       true,
       kAllAreas,
       1,
       1,
       {Typed('l'), Typed('z'), Pause(900), Typed('i')},
       28,
       41,
       1,
       "    Find: li"},
      {"and the second counts from the key, not the beep's end",
       true,
       kAllAreas,
       1,
       1,
       {Typed('l'), Typed('z'), Pause(1200), Typed('m')},
       28,
       43,
       1,
       "    Find: m"},
      {"a capital letter is text, never its key",
       true,
       kAllAreas,
       1,
       1,
       {Typed('a'), Typed('P'), Typed('r')},
       1,
       1,
       1,
       "    Find: ar"},
      {"capital letters search as small ones do", true, kAllAreas, 1, 1, Text("LINUX-"), 28, 42, 0,
       "    Find: LINUX-"},
      {"no capital of the key table acts", true, kAllAreas, 5, 9, Text("HPGOIQSK"), 5, 9, 8, ""},
      {"other punctuation ends the text and does nothing",
       true,
       kAllAreas,
       1,
       1,
       {Typed('l'), Typed('*'), Typed('i')},
       28,
       41,
       1,
       ""},
      {"without QuickFind a capital is still its key", false, kAllAreas, 1, 5, Text("Q"), 19, 23, 0,
       ""},
      {"any other key ends the text, then acts",
       true,
       kAllAreas,
       1,
       1,
       {Typed('l'), kDown, Typed('i')},
       28,
       42,
       1,
       ""},
      {"Ctrl-Home goes to the first area", true, kAllAreas, 28, 40, {kCtrlHome}, 1, 1, 0, ""},
      {"Ctrl-End goes to the last area on the last page",
       true,
       kAllAreas,
       1,
       5,
       {kCtrlEnd},
       28,
       45,
       0,
       ""},
      {"Ctrl-End on a list of one page", true, 5, 1, 2, {kCtrlEnd}, 1, 5, 0, ""},
      {"an empty list", true, 0, 1, 1, {Typed('a'), kCtrlHome, kCtrlEnd}, 1, 1, 1, ""},
      {"the scan code after the Del message is still Ctrl-Home",
       true,
       kAllAreas,
       28,
       40,
       {kDel, kCtrlHome},
       1,
       1,
       0,
       ""},
      {"without QuickFind letters do nothing", false, kAllAreas, 5, 9, Text("la.q0"), 5, 9, 0, ""},
      {"without QuickFind Ctrl-Home is Home", false, kAllAreas, 19, 30, {kCtrlHome}, 19, 19, 0, ""},
      {"without QuickFind Ctrl-End is End", false, kAllAreas, 19, 20, {kCtrlEnd}, 19, 36, 0, ""},
      {"without QuickFind a pause changes nothing",
       false,
       kAllAreas,
       1,
       1,
       {kDown, Pause(5000), kDown},
       1,
       3,
       0,
       ""},
  };
  for (const FindCase& c : cases) {
    SCOPED_TRACE(c.name);
    SelectorNode t;
    AddAreas(t, c.areas);
    // Set before the loop runs; the same areas and keys give other results with the flag off, as
    // with Q, which then pages from top 1, cursor 5 to 19 and 23.
    t.run.quick_find_flag = c.quick_find;
    ListState list = t.List(c.top, c.cursor);
    RunKeys(t, list, c.keys);
    EXPECT_EQ(list.top_index, c.want_top);
    EXPECT_EQ(list.cursor_index, c.want_cursor);
    EXPECT_TRUE(Beeped(t.console, c.beeps));
    // The last screen recorded is the one at the read of Esc, before leaving the loop can change
    // row 25.
    EXPECT_EQ(t.console.seen.back().RowText(25), c.row25);
    EXPECT_EQ(list.last_key, kEsc);
    // Every scripted key must have been read; one left over would mean that the loop ended early.
    EXPECT_EQ(t.console.keys_left(), 0u);
    // No case types Space, so a mark here would mean that some other key was taken for it.
    EXPECT_EQ(list.marked_count, 0);
    // With the flag off no timed wait may be recorded: no search text can run out.
    if (!c.quick_find) {
      EXPECT_TRUE(t.console.waits.empty());
    }
  }
}

TEST(QuickFind, TheTextWaitsOnRowTwentyFiveForTheRestOfTheSecond) {
  SelectorNode t;
  AddAreas(t, kAllAreas);
  t.run.quick_find_flag = true;
  ListState list = t.List();
  // The z misses after "l" and beeps, and the beep uses up half of the second that began with the
  // z. Hence the waits of 1000 and 500 ms below.
  RunKeys(t, list, {Typed('l'), Typed('z'), Pause(3000)});
  // After "l" a whole second; after the miss, what the beep left of it.
  ASSERT_EQ(t.console.waits.size(), 2u);
  EXPECT_EQ(t.console.waits[0].ms, 1000);
  EXPECT_EQ(t.console.waits[1].ms, 500);
  const CellScreen& waiting = t.console.waits[1].screen;
  EXPECT_TRUE(CellsAre(waiting, 5, 25, "Find: l", kWhite));
  // The cursor is on area 41 with top 28, and the list starts on row 6, so its row is 6 + 41 - 28
  // = 19.
  EXPECT_TRUE(CellsAre(waiting, 29, 6 + 41 - 28, "LINUX.DEV", kBlack, kLightGrey));
  // Then the row is cleared and the loop waits for a key as ever.
  EXPECT_EQ(t.console.seen.back().RowText(25), "");
  // The pause counts from the z, so the beep and the second wait lie within the 3000 ms and do not
  // add to them.
  EXPECT_EQ(t.console.now_ms(), 3000);
  // Showing and clearing the text must leave white on black set, or what the loop writes next
  // would take the wrong colours.
  EXPECT_EQ(t.screen().text_color(), kWhite);
  EXPECT_EQ(t.screen().background(), kBlack);
}

// What the demo showed: a marked area, then a tag typed in capitals. No
// letter of it is Del, none answers a question; Cyrillic letters search too.
TEST(QuickFind, ATagTypedInCapitalsOnlySearches) {
  SelectorNode t;
  t.run.quick_find_flag = true;
  for (const char* tag : {"RU.SYSOP", "SU.GENERAL", "SU.SYSOP", "\x87\x85\x8b\x85\x8d\x9c.RU"}) {
    t.Add(std::string("EchoArea ") + tag + " echo\\x -$");
  }
  ListState list = t.List();
  // Space marks area 1 and moves to area 2. The mark matters: with one set, an S taken for Del
  // would ask its question, and the Y after it would say yes.
  std::vector<KeyPress> keys = {kSpace};
  for (KeyPress key : Text("SU.SYSOP")) keys.push_back(key);
  RunKeys(t, list, keys);
  // "SU." stops at SU.GENERAL, area 2; the S after it narrows the search to area 3.
  EXPECT_EQ(list.cursor_index, 3);
  EXPECT_EQ(t.console.seen.back().RowText(25), "    Find: SU.SYSOP");
  EXPECT_EQ(list.marked_count, 1);
  EXPECT_EQ(list.list_count, 4);
  EXPECT_TRUE(t.run.deleted_lines.empty());
  EXPECT_EQ(t.console.transcript().find("Are YOU"), std::string::npos);
  EXPECT_TRUE(t.console.tones().empty());

  // "зЕл": small and capital Cyrillic letters alike.
  RunKeys(t, list, Text("\xa7\x85\xab"));
  EXPECT_EQ(list.cursor_index, 4);
  EXPECT_EQ(t.console.seen.back().RowText(25).substr(0, 10), "    Find: ");
  EXPECT_TRUE(t.console.tones().empty());
}

// Both sides are folded: small letters find a capital tag, and "RU.L" finds one written small.
TEST(QuickFind, FindAreaFoldsCaseAsUpperStringDoes) {
  SelectorNode t;
  // "зелень" and "ЗЕЛЕНЬ" in code page 866.
  t.Add("EchoArea \x87\x85\x8b\x85\x8d\x9c.RU echo\\z -$");
  t.Add("EchoArea ru.linux echo\\r -$");
  ListState list = t.List();
  EXPECT_EQ(FindArea(t.run, list, "\xa7\xa5\xab\xa5\xad\xec"), 1);
  EXPECT_EQ(FindArea(t.run, list, "RU.L"), 2);
  // One character longer than the tag, so it is no prefix of it, though the whole tag matches.
  EXPECT_EQ(FindArea(t.run, list, "ru.linux."), 0);
  // An empty text is a prefix of any tag, so the first area is the answer, not 0.
  EXPECT_EQ(FindArea(t.run, list, ""), 1);
}

// With a Charset the typed cells search the tags in the files' set, folded
// by its letters: "ми" typed finds "МИР" in each set; a letter the set lacks
// (box drawing in CP1251) finds nothing.
TEST(QuickFind, WithACharsetTypedLettersSearchTheFilesSet) {
  struct Case {
    const char* set;
    const char* tag;  // МИР
  };
  const Case cases[] = {{"KOI8-R", "\xed\xe9\xf2"}, {"CP1251", "\xcc\xc8\xd0"}, {"UTF-8", "МИР"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    SelectorNode t;
    // The tags are held in the bytes of this set while the typed cells below stay the same for all
    // three, so a match needs a conversion and not just a byte comparison.
    t.run.charset = FileCharset(c.set, "");
    t.Add("EchoArea ZED echo\\z");
    t.Add(std::string("EchoArea ") + c.tag + " echo\\m");
    ListState list = t.List();
    EXPECT_EQ(FindArea(t.run, list, "\xac\xa8"), 2);
    EXPECT_EQ(FindArea(t.run, list, "\x8c\x88\x90"), 2);
    // Four typed letters cannot be the start of a three-letter tag, also in UTF-8, where the tag
    // takes more bytes than letters.
    EXPECT_EQ(FindArea(t.run, list, "\xac\xa8\xe0\xa0"), 0);
    EXPECT_EQ(FindArea(t.run, list, "z"), 1);
  }
  SelectorNode t;
  t.run.charset = FileCharset("CP1251", "");
  t.Add("EchoArea \xcc echo\\m");
  ListState list = t.List();
  // The typed cell has no counterpart in the set. It must count as a miss: if it were dropped, the
  // text left would be empty and find area 1.
  EXPECT_EQ(FindArea(t.run, list, "\xc9"), 0);
}

}  // namespace
}  // namespace zelvane
