// The list screen of the built program in a 120x50 tmux pane, with and
// without Window Full.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/fixture.h"
#include "testing/selector_testing.h"
#include "testing/tmux.h"

namespace zelvane {
namespace {

// The rule is one column short of the screen: cols - 17 signs, then the 16 characters of the label
// and its tail, so 103 + 16 = 119 for 120 columns.
std::string Frame(int cols) { return std::string(cols - 17, '=') + "[Esc to quit]==="; }

// 100 areas in an areas file whose path is longer than the widest header.
class TmuxWholeWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Tmux::Available()) GTEST_SKIP() << "tmux is not installed";
    // The name is long enough that the header must shorten the path at 120 columns as well as at
    // 80.
    const std::string folder = std::string(110, 'f');
    MakeDir(node.dir / folder);
    path = node.dir / (folder + "/areas.cfg");
    std::vector<std::string> lines;
    for (int i = 1; i <= 100; ++i) lines.push_back(SelectorNode::Numbered(i));
    WriteFile(path, CrLf(lines));
  }
  void Start(const std::string& window) {
    node.Put("zelvane.ctl", CrLf({"Squish " + path, window}));
    tmux =
        std::make_unique<Tmux>(std::vector<std::string>{ZELVANE_BINARY}, node.dir.path(), 120, 50);
  }
  bool WaitForRow(int row, const std::string& start) const {
    // Only a match at offset 0 counts, so this tests how the row starts; `row` counts from 1, the
    // vector from 0.
    return PollUntil([&] { return tmux->Lines()[row - 1].rfind(start, 0) == 0; });
  }
  // A scroll mark takes more than one byte: the tag is found by its text.
  std::string Tag(int row) const {
    const std::string line = tmux->Lines()[row - 1];
    const size_t at = line.find("AREA.");
    // A row without a tag comes back whole, so a failed comparison prints what stood there.
    return at == std::string::npos ? line : line.substr(at, 8);
  }

  Node node;
  std::string path;
  std::unique_ptr<Tmux> tmux;
};

TEST_F(TmuxWholeWindow, FullTakesTheWholeWindow) {
  Start("Window Full");
  ASSERT_TRUE(tmux->WaitFor("AREA.043")) << tmux->Screen();
  std::vector<std::string> lines = tmux->Lines();
  ASSERT_EQ(lines.size(), 50u);
  EXPECT_EQ(lines[0].substr(29), Frame(120).substr(29));
  // 20 characters of label, 12 of the path, 3 dots and the path's last 84 make 119, leaving column
  // 120 free.
  EXPECT_EQ(lines[3],
            "Squish config file: " + path.substr(0, 12) + "..." + path.substr(path.size() - 84));
  // Of the 50 rows 7 are not list rows: 43 areas fill rows 6 to 48, the frame is on row 49 and the
  // message row below it is empty.
  EXPECT_EQ(Tag(6), "AREA.001");
  EXPECT_EQ(Tag(48), "AREA.043");
  EXPECT_EQ(lines[48], Frame(120));
  EXPECT_EQ(lines[49], "");
  EXPECT_EQ(HighlightedRows(*tmux), std::vector<int>{6});

  // PgDn steps 43 areas.
  tmux->Press({"PgDn"});
  ASSERT_TRUE(PollUntil([&] { return Tag(6) == "AREA.044"; })) << tmux->Screen();
  EXPECT_EQ(Tag(48), "AREA.086");
  EXPECT_EQ(HighlightedRows(*tmux), std::vector<int>{6});

  // A smaller window: 23 rows from the cursor's area, the frame 99 wide.
  tmux->Resize(100, 30);
  // The 120-column frame cannot satisfy this wait: it still has '=' where the 100-column one has
  // its '[', after 83 signs.
  ASSERT_TRUE(WaitForRow(29, Frame(100))) << tmux->Screen();
  lines = tmux->Lines();
  EXPECT_EQ(lines[28], Frame(100));
  EXPECT_EQ(Tag(6), "AREA.044");
  EXPECT_EQ(Tag(28), "AREA.066");
  EXPECT_EQ(HighlightedRows(*tmux), std::vector<int>{6});

  tmux->Press({"Escape"});
  ASSERT_TRUE(tmux->WaitForExit()) << tmux->Screen();
  EXPECT_EQ(tmux->ExitStatus(), 0);
}

TEST_F(TmuxWholeWindow, WithoutItTheEightyByTwentyFiveScreenStaysInTheCorner) {
  Start("");
  ASSERT_TRUE(tmux->WaitFor("AREA.018")) << tmux->Screen();
  std::vector<std::string> lines = tmux->Lines();
  EXPECT_EQ(lines[0].substr(29), Frame(80).substr(29));
  EXPECT_EQ(lines[3],
            "Squish config file: " + path.substr(0, 12) + "..." + path.substr(path.size() - 44));
  // 25 - 7 = 18 list rows, from row 6 to row 23.
  EXPECT_EQ(Tag(23), "AREA.018");
  EXPECT_EQ(lines[23], Frame(80));
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_LE(lines[i].size(), 80u) << i + 1;
    // Rows 25 to 50 of the pane must be blank: the first is the idle message row, the others lie
    // below the 80x25 screen.
    if (i >= 24) {
      EXPECT_EQ(lines[i], "") << i + 1;
    }
  }
  tmux->Press({"PgDn"});
  ASSERT_TRUE(PollUntil([&] { return Tag(6) == "AREA.019"; })) << tmux->Screen();
  EXPECT_EQ(Tag(23), "AREA.036");
  tmux->Press({"Escape"});
  ASSERT_TRUE(tmux->WaitForExit()) << tmux->Screen();
  EXPECT_EQ(tmux->ExitStatus(), 0);
}

}  // namespace
}  // namespace zelvane
