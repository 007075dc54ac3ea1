// The built program on a real terminal (tmux, 80x25) with escape sequences in
// every field it shows: a tag, an address, the areas path, the ParToss path
// and the Mark value. They show as visible characters; the terminal's title
// and screen are not changed by them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/charset.h"
#include "process/run_exit.h"
#include "testing/fixture.h"
#include "testing/tmux.h"

namespace zelvane {
namespace {

using Lines = std::vector<std::string>;

// Title strings ended by BEL and by ST, a clear screen, cursor moves.
const std::string kAreasName = "a\x1b]2;pwned\x07\x1b[2J\x1b[Hb.cfg";
const std::string kTempName = "a\x1b]2;pwned\x07\x1b[2J\x1b[Hb.tmp";
// Its last separator is the backslash of ST: a folder holding ".cfg".
const std::string kTossFolder = "toss\x1b]0;pwned\x1b";
const std::string kTossName = kTossFolder + "\\.cfg";

const Lines kAreaLines = {
    "EchoArea T1\x1b]2;pwned\x07 echo\\t1 -p\x1b[H9:9/1",
    "EchoArea T2\x1b]0;pwned\x1b\\ echo\\t2\x1b[2J -p9:9/2",
    "EchoArea T3\x1b[10;10HX echo\\t3 -p9:9/3",
    "EchoArea T4\x1b[1;31;5;7mRED\x1b[0m echo\\t4 -0 -p\x1b[2J9:9/4",
    // Would leave the alternate screen and show the cursor.
    "EchoArea T5\x1b[?1049l\x1b[?25h echo\\t5 -p9:9/5",
    // An 8-bit CSI; one literal split in two, so that the 2 is not read as a hex digit of \x9b.
    ("EchoArea T6\x9b"
     "2J echo\\t6 -p9:9/6"),
};

void PutNode(Node& node) {
  // 155 is an 8-bit CSI as well.
  node.Put("zelvane.ctl", CrLf({"ParToss yes", "ParTossCFG " + kTossName, "Mark \x9b"}));
  MakeDir(node.dir / kTossFolder);
  node.Put(kTossFolder + "/.cfg", CrLf({"AreaFile " + kAreasName}));
  node.Put(kAreasName, CrLf(kAreaLines));
}

// How the terminal shows these code page 866 bytes.
std::string Shown(const std::string& bytes) {
  std::string out;
  static const CellEncoding kUtf8("UTF-8");
  for (char c : bytes) kUtf8.Append(out, static_cast<uint8_t>(c));
  return out;
}

std::string Trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The cell model's screen as the terminal shows it.
Lines ShownScreen(const CellScreen& screen) {
  Lines rows;
  for (int row = 1; row <= kScreenRows; ++row) {
    std::string text;
    for (int col = 1; col <= kScreenCols; ++col) text += static_cast<char>(screen.At(col, row).ch);
    rows.push_back(Trimmed(Shown(text)));
  }
  return rows;
}

// Polls until the pane shows these rows.
bool WaitForLines(const Tmux& tmux, const Lines& rows) {
  return PollUntil([&] { return tmux.Lines() == rows; });
}

// The title a pane has when nothing sets one, and proof that a title string
// reaching this tmux does change it: else the checks below would prove nothing.
std::string UntouchedTitle() {
  TempDir dir;
  Tmux plain({"true"}, dir.path());
  EXPECT_TRUE(plain.WaitForExit());
  Tmux titled({"printf", "\033]2;pwned\007"}, dir.path());
  EXPECT_TRUE(titled.WaitForExit());
  EXPECT_EQ(titled.PaneTitle(), "pwned") << "tmux ignores title strings here";
  return plain.PaneTitle();
}

TEST(TmuxSafety, EscapesInFieldsAndNamesShowAsCharacters) {
  if (!Tmux::Available()) GTEST_SKIP() << "tmux is not installed";
  const std::string title = UntouchedTitle();
  ASSERT_EQ(title.find("pwned"), std::string::npos);

  // The list as the cell model has it after one Space: the first area marked.
  Node model;
  PutNode(model);
  model.console.Type(" ");
  ASSERT_EQ(model.Run(), kErrorConsole);
  const Lines list = ShownScreen(model.console.screen());
  ASSERT_EQ(list[0].substr(0, 16), "===[Normal mode]");
  ASSERT_EQ(list[3], "Squish config file: " + Shown(kAreasName));
  ASSERT_EQ(list[5],
            "    Ы " + Shown("\x1b[H9:9/1") + "        Here  " + Shown("T1\x1b]2;pwned\x07"));

  Node node;
  PutNode(node);
  Tmux tmux({ZELVANE_BINARY}, node.dir.path());
  ASSERT_TRUE(tmux.WaitFor("Area names")) << tmux.Screen();
  tmux.Press({"Space"});
  EXPECT_TRUE(WaitForLines(tmux, list)) << tmux.Screen();
  EXPECT_EQ(tmux.Lines(), list);
  EXPECT_TRUE(tmux.AlternateScreen());
  EXPECT_FALSE(tmux.CursorVisible());
  EXPECT_EQ(tmux.PaneTitle(), title);

  tmux.Press({"Escape"});
  ASSERT_TRUE(tmux.WaitForExit()) << tmux.Screen();
  EXPECT_EQ(tmux.ExitStatus(), 0);
  Lines lines = {
      StartBanner(),
      "Reading zelvane.ctl... Done.",
      "Reading " + Shown(kTossName) + "... Done.",
      "Backuping " + Shown(kAreasName) + "... Done.",
      "Reading " + Shown(kAreasName) + "... Done.",
      "Writing changes to " + Shown(kTempName) + "... Done.",
      "Renaming " + Shown(kTempName) + " to " + Shown(kAreasName) + "... Done.",
      VersionLine(),
      "All OK. Bye.",
  };
  lines.resize(kScreenRows);
  EXPECT_EQ(tmux.Lines(), lines);
  EXPECT_EQ(tmux.PaneTitle(), title);
  EXPECT_FALSE(tmux.AlternateScreen());
  EXPECT_TRUE(tmux.CursorVisible());
  EXPECT_EQ(node.Get(kAreasName), CrLf(kAreaLines));
}

}  // namespace
}  // namespace zelvane
