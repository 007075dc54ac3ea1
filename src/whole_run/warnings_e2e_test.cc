// What the operator must see on a real terminal (tmux): a warning given
// before the list stands until the first key, a file error names the file
// and the system's reason, and a missing Echo folder is said.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/fixture.h"
#include "testing/tmux.h"

namespace zelvane {
namespace {

using Lines = std::vector<std::string>;

// Enough areas that the areas file is larger than the file-size limit below.
std::string ManyAreas() {
  Lines lines = {"; a node on a disk that is full"};
  for (int i = 10; i < 99; ++i) {
    lines.push_back("EchoArea AREA." + std::to_string(i) + " echo\\a" + std::to_string(i));
  }
  return CrLf(lines);
}

// A disk that takes no more than 512 bytes of a file: the backup cannot be
// written, nor later the new areas file.
TEST(OperatorSees, ABackupWarningStandsOnTheListUntilTheFirstKey) {
  if (!Tmux::Available()) GTEST_SKIP() << "tmux is not installed";
  Node node;
  node.Put("zelvane.ctl", CrLf({"Squish areas.cfg", "Echo echo"}));
  const std::string areas = ManyAreas();
  ASSERT_GT(areas.size(), 1024u);
  node.Put("areas.cfg", areas);
  node.Put("areas.bak", "the old backup");
  Tmux tmux({"/bin/sh", "-c", "ulimit -f 1 && exec \"$0\"", ZELVANE_BINARY}, node.dir.path(), 80,
            24);
  const std::string warning = "Cannot backup file areas.cfg! Disk error or out of free space!";
  ASSERT_TRUE(tmux.WaitFor("AREA.10")) << tmux.Screen();
  // On 24 rows the message row is the last.
  EXPECT_EQ(tmux.Lines().back(), "    " + warning) << tmux.Screen();
  tmux.Press({"Down"});
  ASSERT_TRUE(PollUntil([&tmux] { return tmux.Lines().back().empty(); })) << tmux.Screen();
  tmux.Press({"Escape"});
  ASSERT_TRUE(tmux.WaitFor("Press any key to abort program.")) << tmux.Screen();
  EXPECT_TRUE(tmux.WaitFor("(" + node.dir / "areas.tmp: File too large)")) << tmux.Screen();
  tmux.Press({"x"});
  ASSERT_TRUE(tmux.WaitForExit());
  EXPECT_EQ(tmux.ExitStatus(), 0);
  EXPECT_EQ(node.Get("areas.cfg"), areas);
  EXPECT_EQ(node.Get("areas.bak"), "the old backup");
  EXPECT_FALSE(node.Has("areas.tmp"));
  EXPECT_FALSE(node.Has("areas.bak.new"));
}

TEST(OperatorSees, AMissingEchoFolderIsSaid) {
  if (!Tmux::Available()) GTEST_SKIP() << "tmux is not installed";
  Node node;
  node.Put("zelvane.ctl", CrLf({"Squish areas.cfg", "Echo ehco"}));
  node.Put("areas.cfg", CrLf({"EchoArea AAA echo\\aaa"}));
  Tmux tmux({ZELVANE_BINARY, "p"}, node.dir.path());
  ASSERT_TRUE(tmux.WaitFor("AAA")) << tmux.Screen();
  tmux.Press({"Escape"});
  ASSERT_TRUE(tmux.WaitForExit()) << tmux.Screen();
  const std::string screen = tmux.Screen();
  EXPECT_NE(screen.find("Cannot read folder ehco: No such file or directory\n"
                        "Purge mode finished. Found&killed 0 dead area's files"),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find("All OK. Bye."), std::string::npos) << screen;
}

}  // namespace
}  // namespace zelvane
