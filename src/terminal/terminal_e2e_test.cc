// The built program on a real terminal (tmux).
#include <gtest/gtest.h>

#include "testing/fixture.h"
#include "testing/tmux.h"

namespace zelvane {
namespace {

// Runs the built program in an empty folder under tmux and expects the missing CTL to be reported
// on screen, yet exit status 0 and the terminal back in its normal state.
TEST(TmuxE2e, StartsInAnEmptyFolderAndEndsCleanly) {
  if (!Tmux::Available()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  Tmux tmux({ZELVANE_BINARY}, dir.path());
  ASSERT_TRUE(tmux.WaitForExit()) << tmux.Screen();
  // Taken only after the exit, so the three searches below see the final text.
  std::string screen = tmux.Screen();
  EXPECT_NE(screen.find(StartBanner()), std::string::npos) << screen;
  EXPECT_NE(screen.find("Reading zelvane.ctl... Done."), std::string::npos) << screen;
  EXPECT_NE(screen.find("Cannot open CTL - disk error or not found"), std::string::npos) << screen;
  EXPECT_EQ(tmux.ExitStatus(), 0);
  EXPECT_FALSE(tmux.AlternateScreen());
  EXPECT_TRUE(tmux.CursorVisible());
}

}  // namespace
}  // namespace zelvane
