// The purge of the built program on a real terminal (tmux, 80x25).
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "run/banner.h"
#include "testing/fixture.h"
#include "testing/held_lock.h"
#include "testing/tmux.h"

namespace zelvane {
namespace {

// A node whose areas file came from DOS: its lines name the bases under
// C:\FIDO\ECHO, while here they lie in the echo folder. The list screen's own
// erase cannot reach them, so what goes is the purge's doing.
class TmuxPurge : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Tmux::Available()) GTEST_SKIP() << "tmux is not installed";
    node.Put("zelvane.ctl", CrLf({"Squish areas.cfg", "Echo echo"}));
    node.Put("areas.cfg",
             CrLf({"; areas of a test node", Line("ALPHA"), Line("BRAVO"), Line("CHARLIE")}));
    MakeDir(node.dir / "echo");
    for (const char* base : {"alpha", "bravo", "charlie", "orphan"}) {
      for (const char* ext : {".sqd", ".sqi", ".sql"}) {
        node.Put(std::string("echo/") + base + ext, "");
      }
    }
  }
  static std::string Line(const std::string& tag) {
    return "EchoArea " + tag + " C:\\FIDO\\ECHO\\" + tag + " -$ -p2:5020/1";
  }
  // Polls until the screen no longer shows text.
  static bool WaitForGone(const Tmux& tmux, const std::string& text) {
    return PollUntil([&] { return tmux.Screen().find(text) == std::string::npos; });
  }
  int FilesLeft(const std::string& base) const {
    int left = 0;
    for (const char* ext : {".sqd", ".sqi", ".sql"}) left += node.Has("echo/" + base + ext) ? 1 : 0;
    return left;
  }

  Node node;
};

TEST_F(TmuxPurge, ADeletedAreaAndAnOrphanAreErasedAfterTheList) {
  Tmux tmux({ZELVANE_BINARY, "p"}, node.dir.path());
  ASSERT_TRUE(tmux.WaitFor("CHARLIE")) << tmux.Screen();
  tmux.Press({"Down", "Space", "DC"});
  ASSERT_TRUE(tmux.WaitFor("Are YOU deleting this area(s)??? (y/n)")) << tmux.Screen();
  tmux.Press({"y"});
  ASSERT_TRUE(WaitForGone(tmux, "BRAVO")) << tmux.Screen();
  tmux.Press({"Escape"});
  ASSERT_TRUE(tmux.WaitForExit()) << tmux.Screen();
  EXPECT_EQ(tmux.ExitStatus(), 0);

  std::string screen = tmux.Screen();
  const std::vector<std::string> expected = {
      "Purge mode activated. It will take a some time because of reread CFG file",
      "for each founded packet (*.sq?). You can abort it at any time by pressing",
      "Esc button.",
      "Purge mode finished. Found&killed 2 dead area's files",
      VersionLine(),
      "All OK. Bye.",
  };
  std::string tail;
  for (const std::string& line : expected) tail += line + "\n";
  EXPECT_NE((screen + "\n").find(tail), std::string::npos) << screen;

  EXPECT_EQ(node.Get("areas.cfg"),
            CrLf({"; areas of a test node", Line("ALPHA"), Line("CHARLIE")}));
  EXPECT_EQ(FilesLeft("alpha"), 3);
  EXPECT_EQ(FilesLeft("charlie"), 3);
  EXPECT_EQ(FilesLeft("bravo"), 0);
  EXPECT_EQ(FilesLeft("orphan"), 0);
}

// In debug mode a confirmed erase waits for a run that holds the lock, and
// erases once it is let go.
TEST_F(TmuxPurge, ADebugErasesOnceAHeldLockIsLetGo) {
  Tmux tmux({ZELVANE_BINARY, "dp"}, node.dir.path());
  ASSERT_TRUE(tmux.WaitFor("Debug mode. Press any key to continue.")) << tmux.Screen();
  tmux.Press({"Space"});
  ASSERT_TRUE(tmux.WaitFor("CHARLIE")) << tmux.Screen();
  tmux.Press({"Escape"});
  ASSERT_TRUE(tmux.WaitFor("deleting packet ORPHAN? (y/n)")) << tmux.Screen();
  std::optional<HeldLock> other;
  other.emplace(node.dir.path());
  tmux.Press({"y"});
  ASSERT_TRUE(tmux.WaitFor("Press any key to continue or Esc to abort.")) << tmux.Screen();
  tmux.Press({"Space"});
  ASSERT_TRUE(tmux.WaitFor("areas.cfg is in use by another run; waiting. Esc gives up."))
      << tmux.Screen();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(FilesLeft("orphan"), 3);
  other.reset();
  ASSERT_TRUE(tmux.WaitForExit()) << tmux.Screen();
  EXPECT_EQ(tmux.ExitStatus(), 0);
  EXPECT_NE(tmux.Screen().find("Purge mode finished. Found&killed 1 dead area's files"),
            std::string::npos)
      << tmux.Screen();
  EXPECT_EQ(FilesLeft("orphan"), 0);
  EXPECT_EQ(FilesLeft("alpha"), 3);
  EXPECT_FALSE(node.Has("areas.bak"));
}

}  // namespace
}  // namespace zelvane
