// QuickFind, AreaInfo and Drives together, with the built program on a real
// terminal (tmux, 80x25).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "testing/fixture.h"
#include "testing/selector_testing.h"
#include "testing/tmux.h"

namespace zelvane {
namespace {

std::string Two(int i) { return (i < 10 ? "0" : "") + std::to_string(i); }

// Rows count from 1 as on the screen, Lines() from 0. The predicate lets a caller accept more than
// one state of a row.
bool WaitForRow(const Tmux& tmux, int row, const std::function<bool(const std::string&)>& ok) {
  return PollUntil([&] { return ok(tmux.Lines()[row - 1]); });
}

// Compares the whole vector, so a highlight left behind on a second row keeps the wait going.
bool WaitForHighlight(const Tmux& tmux, int row) {
  return PollUntil([&] { return HighlightedRows(tmux) == std::vector<int>{row}; });
}

TEST(TmuxQuickFind, TypingAPrefixMovesTheHighlightOnARealTerminal) {
  if (!Tmux::Available()) GTEST_SKIP() << "tmux is not installed";
  Node node;
  node.Put("zelvane.ctl", CrLf({"Squish C:\\SQUISH\\AREAS.CFG", "Echo C:\\FIDO\\ECHO",
                                "QuickFind Yes", "AreaInfo Yes", "Drives C=cdrive"}));
  // 28 areas in the order AREA.01 .. AREA.24, LINUX.DEV, LINUX.RU, RU.FIDO, ZETA.
  std::vector<std::string> lines = {"EchoArea ZETA C:\\FIDO\\ECHO\\ZETA -$",
                                    "EchoArea RU.FIDO C:\\FIDO\\ECHO\\RUFIDO -$",
                                    "EchoArea LINUX.RU C:\\FIDO\\ECHO\\LINUXRU -$",
                                    "EchoArea LINUX.DEV C:\\FIDO\\ECHO\\LINUXDEV -$"};
  // The lines stand in the file in the opposite order to the list, so the row checks below also
  // show that the list is ordered by tag.
  for (int i = 24; i >= 1; --i) {
    lines.push_back("EchoArea AREA." + Two(i) + " C:\\FIDO\\ECHO\\AREA" + Two(i) + " -$");
  }
  std::string areas = CrLf(lines);
  MakeDir(node.dir / "cdrive/squish");
  MakeDir(node.dir / "cdrive/fido/echo");
  node.Put("cdrive/squish/areas.cfg", areas);
  // The text is 12 bytes long, the size row 25 shows for area 26. No other area gets a file, hence
  // "no base files" for area 1.
  node.Put("cdrive/fido/echo/linuxru.sqd", "twelve bytes");

  Tmux tmux({ZELVANE_BINARY}, node.dir.path());
  ASSERT_TRUE(tmux.WaitFor("AREA.18")) << tmux.Screen();
  ASSERT_TRUE(WaitForRow(tmux, 25, [](const std::string& row) {
    return row == "    1/28  0 marked  C:\\FIDO\\ECHO\\AREA01  no base files";
  })) << tmux.Screen();

  // LINUX.RU is area 26: the last page (top 11) shows it on row 21.
  tmux.Type("linux.r");
  // After "linux." the highlight is on LINUX.DEV, area 25 on row 20. The final r brings it to row
  // 21, so this wait covers the whole text.
  ASSERT_TRUE(WaitForHighlight(tmux, 21)) << tmux.Screen();
  EXPECT_NE(tmux.Lines()[20].find("LINUX.RU"), std::string::npos) << tmux.Screen();
  // The second may run out before the poll sees the search text, so the info row passes too; the
  // next wait then insists on it.
  ASSERT_TRUE(WaitForRow(tmux, 25, [](const std::string& row) {
    return row == "    Find: linux.r" ||
           row.rfind("    26/28  0 marked  C:\\FIDO\\ECHO\\LINUXRU  12 bytes  ", 0) == 0;
  })) << tmux.Screen();
  // A second later the info row is back, for the area the text found.
  ASSERT_TRUE(WaitForRow(tmux, 25, [](const std::string& row) {
    return row.rfind("    26/28  0 marked  C:\\FIDO\\ECHO\\LINUXRU  12 bytes  ", 0) == 0;
  })) << tmux.Screen();

  tmux.Press({"C-Home"});
  ASSERT_TRUE(WaitForHighlight(tmux, 6)) << tmux.Screen();
  EXPECT_NE(tmux.Lines()[5].find("AREA.01"), std::string::npos) << tmux.Screen();
  tmux.Press({"C-End"});
  ASSERT_TRUE(WaitForHighlight(tmux, 23)) << tmux.Screen();
  EXPECT_NE(tmux.Lines()[22].find("ZETA"), std::string::npos) << tmux.Screen();
  // RU.FIDO is area 27. It is on the page Ctrl-End left, top 11, so the window stays and the row
  // is 27 - 11 + 6 = 22.
  tmux.Type("r");
  ASSERT_TRUE(WaitForHighlight(tmux, 22)) << tmux.Screen();

  tmux.Press({"Escape"});
  ASSERT_TRUE(tmux.WaitForExit()) << tmux.Screen();
  EXPECT_EQ(tmux.ExitStatus(), 0);
  EXPECT_NE(tmux.Screen().find("All OK. Bye."), std::string::npos) << tmux.Screen();
  EXPECT_EQ(node.Get("cdrive/squish/areas.cfg"), areas);
  EXPECT_TRUE(node.Has("cdrive/squish/areas.bak"));
}

}  // namespace
}  // namespace zelvane
