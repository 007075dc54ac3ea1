#include "selector/bulk_marks.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "terminal/console.h"
#include "testing/selector_testing.h"

namespace zelvane {
namespace {

constexpr KeyPress kF5 = Ext(kScanF5), kF6 = Ext(kScanF6), kF7 = Ext(kScanF7), kF8 = Ext(kScanF8),
                   kCtrlK = Typed('\x0b'), kCtrlU = Typed('\x15'), kCtrlR = Typed('\x12'),
                   kCtrlN = Typed('\x0e'), kEnter = Typed('\r'), kBackspace = Typed('\b'),
                   kEscKey = Typed('\x1b');

// The areas of every case, in list order: links whole and short, in other
// zones, at points, with a domain; the -p address and the path are no links.
const char* const kLines[] = {
    "EchoArea LINUX.DEV echo\\ld -$ -p2:5020/1 2:5020/52",
    "EchoArea linux-ru echo\\lr -$ -p2:5020/1 1:5020/52",
    "EchoArea RU.LINUX echo\\rl -$ -p2:5020/52 2:5020/99",
    "EchoArea RU.SYSOP echo\\rs -$ 2:5020/51 52",
    "EchoArea SU.GENERAL echo\\sg -$ 2:5020/52.1",
    "EchoArea SU.SYSOP echo\\ss -$ 2:5020/52.0@fidonet",
    "EchoArea PATH.ADDR 2:5020/52 -$ 2:463/1",
    // "ЗЕЛ.RU" in code page 866; its second link takes the zone of the first.
    "EchoArea \x87\x85\x8b.RU echo\\z -$ 2:463/1 5020/52",
};
// Has to equal the number of lines in kLines: the pattern test indexes the array up to it, so a
// line added without raising it would go unchecked there.
constexpr int kAreas = 8;

void AddAreas(SelectorNode& t) {
  for (const char* line : kLines) t.Add(line);
}

// Positions from 1, read from the flags of the areas themselves and not from the list's own count,
// so that the two can be compared.
std::vector<int> Marked(const SelectorNode& t) {
  std::vector<int> marked;
  for (size_t i = 0; i < t.run.area_list.size(); ++i) {
    if (t.run.area_list[i].marked) marked.push_back(static_cast<int>(i) + 1);
  }
  return marked;
}

// Joins groups of keys in the order given, so that single keys and typed text can stand in one
// script.
std::vector<KeyPress> Keys(std::initializer_list<std::vector<KeyPress>> parts) {
  std::vector<KeyPress> keys;
  for (const std::vector<KeyPress>& part : parts) keys.insert(keys.end(), part.begin(), part.end());
  return keys;
}

// A prompt key, the pattern, Enter.
std::vector<KeyPress> Prompt(KeyPress key, const std::string& pattern) {
  return Keys({{key}, Text(pattern), {kEnter}});
}

// Has to follow the wording of MarkKeysRow to the letter, as whole rows are compared with it; the
// count goes in front.
const std::string kKeysHint = " marked  F5/^K Mark  F6/^U Unmark  F7/^R Invert  F8/^N Unmark all";

// Calls AreaMatches with the default code page 866 folding, without a screen or keys. A tag word
// has to cover the whole tag: LINUX marks nothing, and the ? of LINUX.DEV? finds no character left
// to stand for.
TEST(BulkMarks, PatternsOnTagsAndLinks) {
  struct Case {
    const char* pattern;
    std::vector<int> marked;
  };
  // 2:5020/52 marks 1 as written, 4 by the short 52 after 2:5020/51, 6 whose .0 and domain change
  // nothing, and 8 whose 5020/52 takes zone 2 from the link before. It passes over 2 (zone 1), 3
  // (only its -p address), 5 (point 1) and 7 (the address is its path). Without the zone, 2 joins
  // them. 3:5020/52 marks nothing, not even 8, so a link that took over a zone no longer matches
  // any zone.
  const Case cases[] = {
      {"linux*", {1, 2}},
      {"*LINUX*", {1, 2, 3}},
      {"??.SYSOP", {4, 6}},
      {"su.*", {5, 6}},
      {"*", {1, 2, 3, 4, 5, 6, 7, 8}},
      {"RU.SYSOP SU.GENERAL", {4, 5}},
      {"\xa7\xa5\xab*", {8}},  // "зел*"
      {"LINUX", {}},
      {"LINUX.DEV?", {}},
      {"2:5020/52", {1, 4, 6, 8}},
      {"5020/52", {1, 2, 4, 6, 8}},
      {"5020/52.0", {1, 2, 4, 6, 8}},
      {"1:5020/52", {2}},
      {"2:5020/52.1", {5}},
      {"5020/52.1", {5}},
      {"2:5020/1", {}},  // only -p addresses
      {"2:5020/99", {3}},
      {"3:5020/52", {}},
      {"463/1", {7, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    std::vector<int> marked;
    for (int i = 0; i < kAreas; ++i) {
      if (AreaMatches(c.pattern, kLines[i])) marked.push_back(i + 1);
    }
    EXPECT_EQ(marked, c.marked);
  }
}

TEST(BulkMarks, WhatLooksLikeAnAddress) {
  struct Case {
    const char* word;
    bool address;
    NodeAddress want;
  };
  const Case cases[] = {
      {"2:5020/52", true, {2, 5020, 52, 0}},
      {"5020/52", true, {kAnyZone, 5020, 52, 0}},
      {"5020/52.7", true, {kAnyZone, 5020, 52, 7}},
      {"2:5020/52.0", true, {2, 5020, 52, 0}},
      {"5020", false, {}},
      {"2:5020", false, {}},
      {"5020/", false, {}},
      {"5020/52.", false, {}},
      {"5020/52x", false, {}},
      {"2:5020/52@fidonet", false, {}},
      {"RU.5020/52", false, {}},
      {"/52", false, {}},
      {"99999999/1", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    NodeAddress got;
    ASSERT_EQ(ParseAddress(c.word, &got), c.address);
    if (!c.address) continue;
    EXPECT_EQ(got.zone, c.want.zone);
    EXPECT_EQ(got.net, c.want.net);
    EXPECT_EQ(got.node, c.want.node);
    EXPECT_EQ(got.point, c.want.point);
  }
}

// Each short link builds on the one just before it, not on the first of the line: after 2:5020/52,
// 53 is 2:5020/53, .1 is then 2:5020/53.1, and 463/7 starts a new net in zone 2.
TEST(BulkMarks, ShortLinksFollowTheLinkBefore) {
  const NodeAddress node53{2, 5020, 53, 0};
  const NodeAddress point1{2, 5020, 52, 1};
  const NodeAddress other{2, 463, 7, 0};
  const std::string line = "EchoArea X x -$ 2:5020/52 53 .1 463/7";
  EXPECT_TRUE(LinksName(line, node53));
  EXPECT_TRUE(LinksName(line, other));
  // ".1" follows 53, so it is 2:5020/53.1, not .52's point.
  EXPECT_FALSE(LinksName(line, point1));
  EXPECT_TRUE(LinksName(line, {2, 5020, 53, 1}));
  // A short link with nothing before it, and a line without a path, name nothing.
  EXPECT_FALSE(LinksName("EchoArea X x 53 .1", {kAnyZone, 0, 53, 0}));
  EXPECT_FALSE(LinksName("EchoArea X", node53));
  // The wanted address is zero throughout, with any zone, so a bare domain taken for an empty
  // address would match it.
  EXPECT_FALSE(LinksName("EchoArea X x -$ @fidonet", {kAnyZone, 0, 0, 0}));
}

// A line is split as the areas file is read, a tab a blank like a space, and
// a pattern's * and ? are wildcards even where the tag holds them.
TEST(BulkMarks, LinesSplitAtTabsAndWildcardsMatchWhatTheTagHolds) {
  const char* const tabs = "EchoArea TABS echo\\tabs\t-p2:5020/1\t2:5020/52";
  const char* const glued = "EchoArea GLUED echo\\glued -$ 1:100/1 2:5020/52\t.1 53";
  struct Case {
    const char* pattern;
    const char* line;
    bool matches;
  };
  const Case cases[] = {
      {"2:5020/52", tabs, true},
      {"2:5020/1", tabs, false},  // the -p address, after a tab, is still no link
      {"2:5020/52.1", glued, true},
      {"2:5020/53", glued, true},
      {"1:100/53", glued, false},
      {"*", "EchoArea *STAR x", true},
      {"**", "EchoArea *STAR x", true},
      {"?STAR", "EchoArea *STAR x", true},
      {"A*", "EchoArea A*B x", true},
      {"A?B", "EchoArea A*B x", true},
      {"*B", "EchoArea A*B x", true},
      {"A*", "EchoArea B*A x", false},
      {"A?", "EchoArea A?B x", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " on " + c.line);
    EXPECT_EQ(AreaMatches(c.pattern, c.line), c.matches);
  }
}

// ------------------------------------------------------------ the keys

// The fields of a row of the key table, each named where the row gives it:
// the areas marked after the keys (WantMarked); a row leaves out what is as
// usual: MarkKeys on, QuickFind off, the cursor on area 1 (WantCursor) and no
// Beeps.
struct WithoutMarkKeys {};
struct WithQuickFind {};
struct WantMarked {
  std::vector<int> areas;
};
struct WantCursor {
  uint16_t index;
};
struct Beeps {
  int count;
};

struct KeyCase {
  template <typename... Fields>
  KeyCase(const char* what, std::vector<KeyPress> pressed, Fields... fields)
      : name(what), keys(std::move(pressed)) {
    (Set(fields), ...);
  }
  void Set(WithoutMarkKeys /*f*/) { mark_keys = false; }
  void Set(WithQuickFind /*f*/) { quick_find = true; }
  void Set(WantMarked f) { marked = std::move(f.areas); }
  void Set(WantCursor f) { want_cursor = f.index; }
  void Set(Beeps f) { beeps = f.count; }

  const char* name;
  std::vector<KeyPress> keys;
  bool mark_keys = true;
  bool quick_find = false;
  std::vector<int> marked;
  uint16_t want_cursor = 1;
  int beeps = 0;
};

TEST(BulkMarks, KeyTable) {
  const KeyCase cases[] = {
      {"F5 marks by a tag pattern", Prompt(kF5, "linux*"), WantMarked{{1, 2}}},
      {"Ctrl-K likewise", Prompt(kCtrlK, "*LINUX*"), WantMarked{{1, 2, 3}}},
      {"an address with its zone", Prompt(kF5, "2:5020/52"), WantMarked{{1, 4, 6, 8}}},
      {"without a zone, any zone", Prompt(kF5, "5020/52"), WantMarked{{1, 2, 4, 6, 8}}},
      {"point 0 written", Prompt(kF5, "5020/52.0"), WantMarked{{1, 2, 4, 6, 8}}},
      {"a point", Prompt(kF5, "5020/52.1"), WantMarked{{5}}},
      {"a pattern that matches nothing beeps", Prompt(kF5, "LINUX"), Beeps{1}},
      {"an address that no line links beeps", Prompt(kF5, "2:5020/1"), Beeps{1}},
      {"a match already marked does not beep", Keys({{kSpace}, Prompt(kF5, "LINUX.DEV")}),
       WantMarked{{1}}, WantCursor{2}},
      {"Esc cancels only the prompt", Keys({{kF5}, Text("*"), {kEscKey, kDown}}), WantCursor{2}},
      {"Enter on nothing does nothing", {kF5, kEnter, kDown}, WantCursor{2}},
      {"Backspace edits", Keys({{kF5}, Text("SUX"), {kBackspace}, Text(".*"), {kEnter}}),
       WantMarked{{5, 6}}},
      {"capitals and Space are text, not keys", Prompt(kF5, "RU.SYSOP SU.GENERAL"),
       WantMarked{{4, 5}}},
      {"an extended key at the prompt is dropped",
       Keys({{kF5, kDown, kDel}, Text("su.*"), {kEnter}}), WantMarked{{5, 6}}},
      {"a character past the row beeps", Prompt(kF5, std::string(70, '*')),
       WantMarked{{1, 2, 3, 4, 5, 6, 7, 8}}, Beeps{1}},
      {"F6 unmarks by a pattern", Keys({{kF7}, Prompt(kF6, "*LINUX*")}),
       WantMarked{{4, 5, 6, 7, 8}}},
      {"Ctrl-U likewise", Keys({{kF7}, Prompt(kCtrlU, "5020/52")}), WantMarked{{3, 5, 7}}},
      {"unmarking nothing beeps", Prompt(kF6, "NO.SUCH"), Beeps{1}},
      {"F7 inverts every mark", {kSpace, kF7}, WantMarked{{2, 3, 4, 5, 6, 7, 8}}, WantCursor{2}},
      {"Ctrl-R likewise", {kSpace, kCtrlR, kCtrlR}, WantMarked{{1}}, WantCursor{2}},
      {"F8 unmarks all", {kF7, kF8}},
      {"Ctrl-N likewise", {kSpace, kSpace, kCtrlN}, WantCursor{3}},
      {"with QuickFind the prompt takes every key", Prompt(kF5, "su.*"), WithQuickFind{},
       WantMarked{{5, 6}}},
      {"with QuickFind Ctrl-K still asks", Prompt(kCtrlK, "linux*"), WithQuickFind{},
       WantMarked{{1, 2}}},
      // Their codes are F5 to F8's scan codes, and A and B are no keys even so.
      {"typed ? @ A B are no bulk keys", Text("?@AB")},
      {"without MarkKeys F5 to F8 do nothing", Keys({{kF7, kF5}, Text("P"), {kF6, kF8}}),
       WithoutMarkKeys{}, WantCursor{2}},
      {"without MarkKeys the Ctrl keys do nothing",
       Keys({{kCtrlR, kCtrlK}, Text("P"), {kCtrlU, kCtrlN}}), WithoutMarkKeys{}, WantCursor{2}},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    SelectorNode t;
    AddAreas(t);
    t.run.mark_keys_flag = c.mark_keys;
    t.run.quick_find_flag = c.quick_find;
    ListState list = t.List();
    RunKeys(t, list, c.keys);
    EXPECT_EQ(Marked(t), c.marked);
    EXPECT_EQ(list.marked_count, c.marked.size());
    EXPECT_EQ(list.cursor_index, c.want_cursor);
    EXPECT_EQ(list.top_index, 1);
    EXPECT_TRUE(Beeped(t.console, c.beeps));
    EXPECT_EQ(list.last_key, kEsc);
    EXPECT_EQ(t.console.keys_left(), 0u);
    std::string row25 = c.mark_keys ? "    " + std::to_string(c.marked.size()) + kKeysHint : "";
    EXPECT_EQ(t.console.seen.back().RowText(25), row25);
    EXPECT_TRUE(t.run.deleted_lines.empty());
  }
}

TEST(BulkMarks, ThePromptStandsOnRowTwentyFive) {
  SelectorNode t;
  AddAreas(t);
  t.run.mark_keys_flag = true;
  ListState list = t.List();
  RunKeys(t, list, Keys({{kF5}, Text("2:50"), {kBackspace, kEnter}, {kF6}, Text("x"), {kEscKey}}));
  // Reads: the hint with 0 and F5, then "2", ":", "5", "0", Backspace, Enter.
  const std::vector<CellScreen>& seen = t.console.seen;
  // The second half of the script takes the other five reads: two for F6, one for x, the Esc that
  // cancels the prompt, and the Esc that ends the loop.
  ASSERT_EQ(seen.size(), 13u);
  EXPECT_EQ(seen[0].RowText(25), "    0" + kKeysHint);
  EXPECT_EQ(seen[2].RowText(25), "    Mark:");
  EXPECT_TRUE(CellsAre(seen[6], 5, 25, "Mark: 2:50", kWhite));
  EXPECT_EQ(seen[7].RowText(25), "    Mark: 2:5");
  // "2:5" matches nothing: a beep, and the count stands.
  EXPECT_EQ(seen[8].RowText(25), "    0" + kKeysHint);
  EXPECT_EQ(seen[11].RowText(25), "    Unmark: x");
  EXPECT_EQ(seen[12].RowText(25), "    0" + kKeysHint);
  // The one beep belongs to the pattern without a match; cancelling with Esc is silent.
  EXPECT_TRUE(Beeped(t.console, 1));
  EXPECT_EQ(t.screen().text_color(), kWhite);
}

// With a Charset the typed pattern is read in the files' set and folded by
// its letters, as QuickFind matches: "м*" marks the KOI8-R "МИР" and "мост".
TEST(BulkMarks, WithACharsetAPatternMatchesTheFilesLetters) {
  SelectorNode t;
  t.run.charset = FileCharset("KOI8-R", "");
  t.run.mark_keys_flag = true;
  for (const char* tag : {"\xed\xe9\xf2", "\xcd\xcf\xd3\xd4", "\xf4\xe1\xed", "MIR"}) {
    t.Add(std::string("EchoArea ") + tag + " echo\\x");
  }
  ListState list = t.List();
  // The key arrives in code page 866, where this letter is 0xac, while the tags hold it as 0xcd or
  // 0xed. The third tag has the letter only at its end and the fourth begins with a Latin M, so
  // neither may match.
  RunKeys(t, list, Keys({{kF5}, Text("\xac*"), {kEnter}}));
  EXPECT_EQ(list.marked_count, 2);
  EXPECT_EQ(t.run.area_list[0].marked, 1);
  EXPECT_EQ(t.run.area_list[1].marked, 1);
  EXPECT_TRUE(Beeped(t.console, 0));
}

// In UTF-8 a ? stands for a whole letter of two bytes.
TEST(BulkMarks, InUtf8AQuestionMarkIsOneLetter) {
  const FileCharset utf8("UTF-8", "");
  EXPECT_TRUE(TagMatches("М?Р", "мир", utf8.folding()));
  EXPECT_TRUE(TagMatches("*?", "ж", utf8.folding()));
  EXPECT_TRUE(TagMatches("*Р", "мир", utf8.folding()));
  // Two question marks ask for two letters, and only one stands between the first and the last.
  EXPECT_FALSE(TagMatches("М??Р", "мир", utf8.folding()));
  // Without a Charset a ? is one byte, as it always was.
  EXPECT_FALSE(TagMatches("М?Р", "МИР"));
  // The letter in the middle is two bytes in UTF-8, so by bytes it takes two question marks.
  EXPECT_TRUE(TagMatches("М??Р", "МИР"));
}

TEST(BulkMarks, TheDelQuestionNamesTheCount) {
  for (bool mark_keys : {true, false}) {
    SCOPED_TRACE(mark_keys);
    SelectorNode t;
    AddAreas(t);
    t.run.mark_keys_flag = mark_keys;
    ListState list = t.List();
    RunKeys(t, list, {kSpace, kSpace, kSpace, kDel, Pause(1), Typed('n')});
    const std::string question = mark_keys ? "    Are YOU deleting these 3 area(s)??? (y/n)"
                                           : "    Are YOU deleting this area(s)??? (y/n)";
    bool asked = false;
    for (const CellScreen& s : t.console.seen) asked = asked || s.RowText(25) == question;
    EXPECT_TRUE(asked);
    EXPECT_EQ(list.marked_count, 3);
    EXPECT_EQ(list.list_count, kAreas);
  }
}

// The sysop drops an uplink: every area it feeds is marked by its address
// and deleted, bases and lines alike; the others stay.
TEST(BulkMarks, AWholeRunMarksByAnAddressAndDeletes) {
  Node node;
  node.Put("zelvane.ctl", CrLf({"Squish areas.cfg", "Echo echo", "MarkKeys Yes"}));
  std::vector<std::string> lines = {"; the uplink is 2:5020/52"};
  for (const char* line : kLines) lines.emplace_back(line);
  const std::string areas = CrLf(lines);
  node.Put("areas.cfg", areas);
  MakeDir(node.dir / "echo");
  const char* const bases[] = {"ld", "lr", "rl", "rs", "sg", "ss", "z"};
  for (const char* base : bases) node.Put(std::string("echo/") + base + ".sqd", "base");
  node.console.Type(
      "\x0b"
      "2:5020/52\r");
  node.console.Extended(kScanDel);
  node.console.Pause(1);
  node.console.Type("y\x1b");
  EXPECT_EQ(node.Run(), 0);
  EXPECT_EQ(node.Get("areas.cfg"),
            CrLf({"; the uplink is 2:5020/52", kLines[1], kLines[2], kLines[4], kLines[6]}));
  EXPECT_EQ(node.Get("areas.bak"), areas);
  const std::set<std::string> gone = {"ld", "rs", "ss", "z"};
  for (const char* base : bases) {
    EXPECT_EQ(node.Has(std::string("echo/") + base + ".sqd"), gone.count(base) == 0) << base;
  }
  EXPECT_EQ(node.console.keys_left(), 0u);
}

// Links after tabs and a tag with a * of its own, through a whole run: the
// areas marked by their links and by a pattern go, lines and bases.
TEST(BulkMarks, AWholeRunMarksByLinksAfterTabsAndByWildcards) {
  Node node;
  node.Put("zelvane.ctl", CrLf({"Squish areas.cfg", "Echo echo", "MarkKeys Yes"}));
  const std::vector<std::string> lines = {
      "EchoArea TABS echo\\tabs\t-p2:5020/1\t2:5020/52",
      "EchoArea GLUED echo\\glued -$ 1:100/1 2:5020/52\t.1 53",
      "EchoArea A*B echo\\ab -$ 1:100/1",
      "EchoArea KEEP echo\\keep -$ 1:100/1 53",
  };
  node.Put("areas.cfg", CrLf(lines));
  MakeDir(node.dir / "echo");
  const char* const bases[] = {"tabs", "glued", "ab", "keep"};
  for (const char* base : bases) node.Put(std::string("echo/") + base + ".sqd", "base");
  // GLUED's 53 follows 2:5020/52.1, so it is 2:5020/53; KEEP's is 1:100/53.
  node.console.Type(
      "\x0b"
      "2:5020/53 A*\r"
      "\x0b"
      "2:5020/52\r"
      "\x15"
      "1:100/53\r");
  node.console.Extended(kScanDel);
  node.console.Pause(1);
  node.console.Type("y\x1b");
  EXPECT_EQ(node.Run(), 0);
  EXPECT_EQ(node.Get("areas.cfg"), CrLf({lines[3]}));
  for (const char* base : bases) {
    EXPECT_EQ(node.Has(std::string("echo/") + base + ".sqd"), std::string(base) == "keep") << base;
  }
  EXPECT_EQ(node.console.keys_left(), 0u);
}

}  // namespace
}  // namespace zelvane
