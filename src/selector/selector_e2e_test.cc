// The list screen of the built program on a real terminal (tmux, 80x25).
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "echoarea/message_base.h"
#include "run/banner.h"
#include "testing/fixture.h"
#include "testing/selector_testing.h"
#include "testing/tmux.h"

namespace zelvane {
namespace {

// The top and heading rows are this line with its left end written over: the expected rows take
// substr(19) after the 19 characters of the mode text and substr(38) after the 38 of the headings.
const std::string kFrame =
    "===============================================================[Esc to quit]===";
const std::string kHelp =
    "Up/Dn/PgUp/PgDn/Home/End select area, Space to mark area, Del to delete area(s)";
// "ЗЕЛЕНЬ.САД" in code page 866, as the areas file holds it, and as the
// terminal shows it.
const std::string kCyrillicTag = "\x87\x85\x8b\x85\x8d\x9c.\x91\x80\x84";
const std::string kCyrillicShown = "ЗЕЛЕНЬ.САД";

std::string Two(int i) { return (i < 10 ? "0" : "") + std::to_string(i); }

// Every fourth area gets -0, which the list shows as Pass instead of Here. Area 4 gives "EchoArea
// AREA.04 Echo\Area04 -$ -0 -p9:99/4".
std::string AreaLine(int i) {
  return "EchoArea AREA." + Two(i) + " Echo\\Area" + Two(i) + " -$ " + (i % 4 == 0 ? "-0 " : "") +
         "-p9:99/" + std::to_string(i);
}

// Every file of a base.
const int kBaseFiles = static_cast<int>(MessageBase::Extensions().size());

// A node of 24 Latin areas and one Cyrillic, each with its base files.
class TmuxSelector : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Tmux::Available()) GTEST_SKIP() << "tmux is not installed";
    node.Put("zelvane.ctl", CrLf({"Squish areas.cfg", "Echo echo"}));
    std::vector<std::string> lines = {"; the areas of a test node", "NetArea NETMAIL netmail -$"};
    // Written from 24 down to 1, while the tests expect AREA.01 first and the Cyrillic tag last:
    // the list goes by tag, not by file order.
    for (int i = 24; i >= 1; --i) lines.push_back(AreaLine(i));
    lines.push_back("EchoArea " + kCyrillicTag + " echo\\sad -$ -p9:99/99");
    areas = CrLf(lines);
    node.Put("areas.cfg", areas);
    MakeDir(node.dir / "echo");
    for (int i = 1; i <= 24; ++i) {
      // The files are empty and their names small, while the area lines say Echo\Area: deleting
      // has to find them whatever the case.
      for (const char* ext : MessageBase::Extensions()) node.Put(Base(i, ext), "");
    }
  }
  static std::string Base(int i, const char* ext) { return "echo/area" + Two(i) + "." + ext; }
  // Counts the files instead of asking whether any is left, so a base deleted only in part shows
  // as a number between 0 and kBaseFiles.
  int BasesLeft(int i) const {
    int left = 0;
    for (const char* ext : MessageBase::Extensions()) left += node.Has(Base(i, ext)) ? 1 : 0;
    return left;
  }
  // The fixture owns the terminal; the pointer handed out is good until the next Start, which
  // replaces it.
  void Start(Tmux** out) {
    pane = std::make_unique<Tmux>(std::vector<std::string>{ZELVANE_BINARY}, node.dir.path());
    *out = pane.get();
  }
  // Polls until row `row` (1-based) reads `text`.
  static bool WaitForRow(const Tmux& tmux, int row, const std::string& text) {
    return PollUntil([&] { return tmux.Lines()[row - 1] == text; });
  }
  // The program's own process: the one running our binary in the node folder.
  pid_t FindProgram() const { return FindProcess(ZELVANE_BINARY, node.dir.path()); }

  Node node;
  std::string areas;
  std::unique_ptr<Tmux> pane;
};

const std::string kUpMark = "\xe2\x96\xb2";    // U+25B2, as UTF-8
const std::string kDownMark = "\xe2\x96\xbc";  // U+25BC

// One list row as the terminal shows it: bars on rows 7 to 22, the scroll
// mark in column 2, then mark, address, status and tag.
std::string ListLine(int row, const std::string& address, const std::string& status,
                     const std::string& tag, char mark = ' ', const std::string& scroll = " ") {
  bool bars = row >= 7 && row <= 22;
  std::string padded = address;
  // Fills the address column to 14 characters, so "9:99/2" gets 8 spaces; a longer address would
  // be cut.
  padded.resize(14, ' ');
  return std::string(bars ? "|" : " ") + scroll + (bars ? "|" : " ") + " " + mark + " " + padded +
         "  " + status + "  " + tag;
}

// The status follows from the area number by the same rule as in AreaLine, so the two must change
// together.
std::string AreaRow(int row, int i, char mark = ' ', const std::string& scroll = " ") {
  return ListLine(row, "9:99/" + std::to_string(i), i % 4 == 0 ? "Pass" : "Here", "AREA." + Two(i),
                  mark, scroll);
}

TEST_F(TmuxSelector, TheScreenFollowsTheKeys) {
  Tmux* tmux;
  Start(&tmux);
  ASSERT_TRUE(tmux->WaitFor("[Esc to quit]")) << tmux->Screen();
  // Row 23 is the last row of the list. Its down mark is there because 25 areas do not fit on 18
  // rows.
  ASSERT_TRUE(WaitForRow(*tmux, 23, AreaRow(23, 18, ' ', kDownMark))) << tmux->Screen();
  std::vector<std::string> expected = {
      "===[Normal mode]===" + kFrame.substr(19),
      StartBanner(),
      kHelp,
      "Squish config file: areas.cfg",
      "======AreaTo Address=Status=Area names" + kFrame.substr(38),
  };
  // Area i is on row i + 5 while the top is 1. With the five rows above and the two below, this
  // makes the 25 rows of the screen.
  for (int i = 1; i <= 18; ++i)
    expected.push_back(AreaRow(i + 5, i, ' ', i == 18 ? kDownMark : " "));
  expected.push_back(kFrame);
  expected.emplace_back("");
  EXPECT_EQ(tmux->Lines(), expected) << tmux->Screen();
  EXPECT_TRUE(tmux->AlternateScreen());
  EXPECT_FALSE(tmux->CursorVisible());
  EXPECT_EQ(HighlightedRows(*tmux), std::vector<int>{6});

  // Space marks and moves down; a typed capital Q pages down like PgDn.
  tmux->Press({"Down", "Space"});
  ASSERT_TRUE(WaitForRow(*tmux, 7, AreaRow(7, 2, '-'))) << tmux->Screen();
  EXPECT_EQ(HighlightedRows(*tmux), std::vector<int>{8});
  tmux->Type("Q");
  // A whole page down would make the top 19, but the last full page starts at 25 - 18 + 1 = 8, so
  // AREA.08 comes to row 6, with the up mark as areas are now hidden above.
  ASSERT_TRUE(WaitForRow(*tmux, 6, AreaRow(6, 8, ' ', kUpMark))) << tmux->Screen();
  std::vector<std::string> screen = tmux->Lines();
  // Area i is on row i - 2 now, and screen counts from 0: area 8 is screen[5], area 24 is
  // screen[21]. Row 23 is left for the Cyrillic area.
  for (int i = 8; i <= 24; ++i)
    EXPECT_EQ(screen[i - 8 + 5], AreaRow(i - 2, i, ' ', i == 8 ? kUpMark : " "));
  EXPECT_EQ(screen[22], ListLine(23, "9:99/99", "Here", kCyrillicShown)) << tmux->Screen();
  EXPECT_EQ(screen[23], kFrame);
  // Row 9 is area 11, one row below where the highlight was before the jump.
  EXPECT_EQ(HighlightedRows(*tmux), std::vector<int>{9});

  // Del on a marked area asks, on row 25.
  tmux->Press({"DC"});
  // The mark is on area 2, now above the page, and the cursor is on an unmarked area: a mark
  // anywhere in the list is enough for the question.
  ASSERT_TRUE(WaitForRow(*tmux, 25, "    Are YOU deleting this area(s)??? (y/n)"))
      << tmux->Screen();
  tmux->Press({"n"});
  ASSERT_TRUE(WaitForRow(*tmux, 25, "")) << tmux->Screen();
  tmux->Press({"Escape"});
  ASSERT_TRUE(tmux->WaitForExit()) << tmux->Screen();
  EXPECT_EQ(tmux->ExitStatus(), 0);
  // With n as the answer the mark has no effect on the file, which keeps its bytes.
  EXPECT_EQ(node.Get("areas.cfg"), areas);
}

TEST_F(TmuxSelector, DeleteWithYesRemovesTheAreaLineAndItsBases) {
  Tmux* tmux;
  Start(&tmux);
  ASSERT_TRUE(tmux->WaitFor("AREA.18")) << tmux->Screen();
  // After Space the cursor is on area 3, so Del has to work on the marked area 2 and not on the
  // one under the cursor.
  tmux->Press({"Down", "Space", "DC"});
  ASSERT_TRUE(WaitForRow(*tmux, 25, "    Are YOU deleting this area(s)??? (y/n)"))
      << tmux->Screen();
  tmux->Press({"y"});
  // Area 3 has moved up to row 7, which shows that the deletion is done before Esc is sent.
  ASSERT_TRUE(WaitForRow(*tmux, 7, AreaRow(7, 3))) << tmux->Screen();
  tmux->Press({"Escape"});
  ASSERT_TRUE(tmux->WaitForExit()) << tmux->Screen();
  EXPECT_EQ(tmux->ExitStatus(), 0);
  std::string screen = tmux->Screen();
  EXPECT_NE(screen.find("All OK. Bye."), std::string::npos) << screen;
  EXPECT_FALSE(tmux->AlternateScreen());
  EXPECT_TRUE(tmux->CursorVisible());

  std::string rewritten = node.Get("areas.cfg");
  EXPECT_EQ(rewritten.find(AreaLine(2) + "\r\n"), std::string::npos) << rewritten;
  std::string expected = areas;
  // The 2 is the CR LF after the line. Everything else, the comment and the NetArea line included,
  // must come back byte for byte.
  expected.erase(expected.find(AreaLine(2) + "\r\n"), AreaLine(2).size() + 2);
  EXPECT_EQ(rewritten, expected);
  EXPECT_EQ(node.Get("areas.bak"), areas);
  // The loop goes over all the Latin areas, so a base deleted by mistake beside that of area 2 is
  // caught.
  for (int i = 1; i <= 24; ++i) EXPECT_EQ(BasesLeft(i), i == 2 ? 0 : kBaseFiles) << i;
}

TEST_F(TmuxSelector, EscLeavesTheListForTheNormalScreen) {
  Tmux* tmux;
  Start(&tmux);
  ASSERT_TRUE(tmux->WaitFor("AREA.18")) << tmux->Screen();
  tmux->Press({"Escape"});
  ASSERT_TRUE(tmux->WaitForExit()) << tmux->Screen();
  EXPECT_EQ(tmux->ExitStatus(), 0);
  EXPECT_FALSE(tmux->AlternateScreen());
  EXPECT_TRUE(tmux->CursorVisible());
  // The progress lines from before the list are still there, above the rest.
  std::string screen = tmux->Screen();
  // Both texts are found before their places are compared: npos is the largest size_t, so a
  // missing "bye" alone would pass the order check.
  size_t reading = screen.find("Reading zelvane.ctl... Done.");
  size_t bye = screen.find("All OK. Bye.");
  EXPECT_NE(reading, std::string::npos) << screen;
  EXPECT_NE(bye, std::string::npos) << screen;
  EXPECT_LT(reading, bye) << screen;
  EXPECT_EQ(screen.find("[Esc to quit]"), std::string::npos) << screen;
}

TEST_F(TmuxSelector, SigtermDuringTheListRestoresTheTerminal) {
  // Both signals run on the same node, which works because neither run may change its files; the
  // checks at the end of the first pass prove the start of the second.
  for (int signo : {SIGTERM, SIGQUIT}) {
    SCOPED_TRACE(strsignal(signo));
    Tmux* tmux;
    Start(&tmux);
    ASSERT_TRUE(tmux->WaitFor("AREA.18")) << tmux->Screen();
    tmux->Press({"Down", "Space"});
    // The signal is sent only once the mark is on the screen, so the program is surely in its key
    // loop with the full screen on.
    ASSERT_TRUE(WaitForRow(*tmux, 7, AreaRow(7, 2, '-'))) << tmux->Screen();
    pid_t pid = FindProgram();
    // Needed before kill: a pid of 0 would signal the test's own process group, and -1 every
    // process it may signal.
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, signo), 0);
    ASSERT_TRUE(tmux->WaitForExit()) << tmux->Screen();
    // The shell's way to report a death by signal: 128 + 15 = 143 for SIGTERM, 128 + 3 = 131 for
    // SIGQUIT.
    EXPECT_EQ(tmux->ExitStatus(), 128 + signo);
    EXPECT_FALSE(tmux->AlternateScreen());
    EXPECT_TRUE(tmux->CursorVisible());
    // A mark was set when the signal came; it must not lead to a rewritten file or a deleted base.
    EXPECT_EQ(node.Get("areas.cfg"), areas);
    for (int i = 1; i <= 24; ++i) EXPECT_EQ(BasesLeft(i), kBaseFiles) << i;
  }
}

}  // namespace
}  // namespace zelvane
