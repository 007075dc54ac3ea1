// Bulk marks with the built program on a real terminal (tmux, 80x25): the
// function keys and the Ctrl keys as the terminal sends them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/fixture.h"
#include "testing/selector_testing.h"
#include "testing/tmux.h"

namespace zelvane {
namespace {

// What follows the count on row 25. The waits put four blanks and the number before it, as the
// text starts in column 5.
const std::string kHint = " marked  F5/^K Mark  F6/^U Unmark  F7/^R Invert  F8/^N Unmark all";

bool WaitForRow25(const Tmux& tmux, const std::string& text) {
  // Index 24 is row 25. The program draws in its own time, so the row is polled until the whole of
  // it is equal.
  return PollUntil([&] { return tmux.Lines()[24] == text; });
}

TEST(TmuxBulkMarks, FunctionAndCtrlKeysMarkAndDelete) {
  if (!Tmux::Available()) GTEST_SKIP() << "tmux is not installed";
  Node node;
  node.Put("zelvane.ctl", CrLf({"Squish areas.cfg", "QuickFind Yes", "MarkKeys Yes"}));
  // RU.FIDO's 52 is short for 2:5020/52, and ZETA has the same net and node in zone 1. So 5020/52
  // marks three areas, and 2:5020/52 only two.
  const std::vector<std::string> lines = {
      "EchoArea LINUX.DEV echo\\ld -$ 2:5020/52", "EchoArea LINUX.RU echo\\lr -$ 2:5020/53",
      "EchoArea RU.FIDO echo\\rf -$ 2:5020/51 52", "EchoArea ZETA echo\\z -$ 1:5020/52"};
  node.Put("areas.cfg", CrLf(lines));

  Tmux tmux({ZELVANE_BINARY}, node.dir.path());
  ASSERT_TRUE(WaitForRow25(tmux, "    0" + kHint)) << tmux.Screen();
  tmux.Press({"F5"});
  ASSERT_TRUE(WaitForRow25(tmux, "    Mark:")) << tmux.Screen();
  tmux.Type("5020/52");
  tmux.Press({"Enter"});
  ASSERT_TRUE(WaitForRow25(tmux, "    3" + kHint)) << tmux.Screen();
  tmux.Press({"C-u"});
  ASSERT_TRUE(WaitForRow25(tmux, "    Unmark:")) << tmux.Screen();
  tmux.Type("ZETA");
  tmux.Press({"Enter"});
  ASSERT_TRUE(WaitForRow25(tmux, "    2" + kHint)) << tmux.Screen();
  // LINUX.DEV and RU.FIDO are marked; F7 leaves LINUX.RU and ZETA (rows 7 and 9).
  tmux.Press({"F7"});
  // Inverting two marks of four leaves the count at 2, so row 25 cannot show the change. The mark
  // column of the four area rows is read instead.
  ASSERT_TRUE(PollUntil([&] {
    std::vector<std::string> rows = tmux.Lines();
    return rows[5][4] == ' ' && rows[6][4] == '-' && rows[7][4] == ' ' && rows[8][4] == '-';
  })) << tmux.Screen();
  tmux.Press({"C-r"});
  tmux.Press({"F8"});
  ASSERT_TRUE(WaitForRow25(tmux, "    0" + kHint)) << tmux.Screen();
  tmux.Press({"C-k"});
  tmux.Type("2:5020/52");
  tmux.Press({"Enter"});
  ASSERT_TRUE(WaitForRow25(tmux, "    2" + kHint)) << tmux.Screen();

  // DC is tmux's name for the Delete key.
  tmux.Press({"DC"});
  ASSERT_TRUE(WaitForRow25(tmux, "    Are YOU deleting these 2 area(s)??? (y/n)")) << tmux.Screen();
  tmux.Type("y");
  ASSERT_TRUE(WaitForRow25(tmux, "    0" + kHint)) << tmux.Screen();
  tmux.Press({"Escape"});
  ASSERT_TRUE(tmux.WaitForExit()) << tmux.Screen();
  EXPECT_EQ(tmux.ExitStatus(), 0);
  // The two areas without a link to 2:5020/52 keep their lines, in their order.
  EXPECT_EQ(node.Get("areas.cfg"), CrLf({lines[1], lines[3]}));
}

}  // namespace
}  // namespace zelvane
