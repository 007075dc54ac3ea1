// The start of the built program: a list screen without a terminal says so and
// touches nothing; data on a terminal shows its control bytes as '?'.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/fixture.h"
#include "testing/program.h"
#include "testing/tmux.h"

namespace zelvane {
namespace {

using Lines = std::vector<std::string>;

const std::string kNoTerminal =
    "zelvane: the list screen needs a terminal on standard input and output; without one, use "
    "--list, --dead, --erase-dead, --delete TAG..., --trash-list or --undo (zelvane --help)\n";

// A node that a screen run would change at once: the backup, and with P the
// purge of a dead base.
void PutNode(const Node& node) {
  node.Put("zelvane.ctl", CrLf({"Squish areas.cfg", "Echo echo"}));
  node.Put("areas.cfg", CrLf({"EchoArea EV\x1b]2;pwned\x07IL echo\\evil"}));
  MakeDir(node.dir / "echo");
  node.Put("echo/evil.sqd", "");
  node.Put("echo/dead.sqd", "");
}

TEST(StartEndToEnd, TheScreenWithoutAnyTerminalSaysSoAndTouchesNothing) {
  for (const Lines& args : {Lines{}, Lines{"dp"}, Lines{"--purge"}}) {
    SCOPED_TRACE(args.empty() ? "(none)" : args[0]);
    Node node;
    PutNode(node);
    TempDir io;
    WriteFile(io / "stdin", "y\x1b\x1b\n");
    const Tree before = TreeOf(node.dir.path());
    ProgramRun run{{ZELVANE_BINARY}, node.dir.path(), io / "stdin", io / "stdout", io / "stderr"};
    run.argv.insert(run.argv.end(), args.begin(), args.end());
    EXPECT_EQ(RunProgram(run), 2);
    EXPECT_EQ(ReadFile(io / "stderr"), kNoTerminal);
    EXPECT_EQ(ReadFile(io / "stdout"), "");
    EXPECT_EQ(TreeOf(node.dir.path()), before);
  }
}

// Bad usage comes before the question of a terminal, and its message shows
// the word's control bytes as '?'.
TEST(StartEndToEnd, AnUnknownWordIsBadUsageWithItsControlBytesShown) {
  Node node;
  PutNode(node);
  TempDir io;
  WriteFile(io / "stdin", "");
  const Tree before = TreeOf(node.dir.path());
  ProgramRun run{{ZELVANE_BINARY, "--d\x1b]2;pwned\x07p"},
                 node.dir.path(),
                 io / "stdin",
                 io / "stdout",
                 io / "stderr"};
  EXPECT_EQ(RunProgram(run), 2);
  EXPECT_EQ(ReadFile(io / "stderr"),
            "zelvane: unknown command --d?]2;pwned?p (zelvane --help lists the commands)\n");
  EXPECT_EQ(ReadFile(io / "stdout"), "");
  EXPECT_EQ(TreeOf(node.dir.path()), before);
}

// A terminal on one side only is no terminal for the list: typed keys would
// act blind, or the screen would go to a file.
TEST(StartEndToEnd, TheScreenWithATerminalOnOneSideOnlySaysSoAndTouchesNothing) {
  if (!Tmux::Available()) GTEST_SKIP() << "tmux is not installed";
  for (const char* redirect : {"> \"$1\"", "< /dev/null 2> \"$1\""}) {
    SCOPED_TRACE(redirect);
    Node node;
    PutNode(node);
    TempDir io;
    const Tree before = TreeOf(node.dir.path());
    Tmux tmux(
        {"/bin/sh", "-c", std::string("exec \"$0\" p ") + redirect, ZELVANE_BINARY, io / "file"},
        node.dir.path());
    ASSERT_TRUE(tmux.WaitForExit()) << tmux.Screen();
    EXPECT_EQ(tmux.ExitStatus(), 2);
    EXPECT_NE((tmux.Screen() + ReadFile(io / "file")).find(kNoTerminal.substr(0, 40)),
              std::string::npos);
    EXPECT_EQ(TreeOf(node.dir.path()), before);
  }
}

// As `ls` does: on a terminal a tag's control bytes show as '?', and no
// sequence of the file reaches it.
TEST(StartEndToEnd, DataOnATerminalShowsControlBytesAsQuestionMarks) {
  if (!Tmux::Available()) GTEST_SKIP() << "tmux is not installed";
  Node node;
  PutNode(node);
  Tmux tmux({ZELVANE_BINARY, "--list"}, node.dir.path());
  ASSERT_TRUE(tmux.WaitForExit()) << tmux.Screen();
  EXPECT_EQ(tmux.ExitStatus(), 0);
  EXPECT_NE(tmux.Output().find("EV?]2;pwned?IL\techo\\evil"), std::string::npos) << tmux.Output();
  EXPECT_EQ(tmux.Output().find("\x1b]2;pwned"), std::string::npos);
  EXPECT_EQ(tmux.PaneTitle().find("pwned"), std::string::npos);
}

// The completion file that `make install` installs, sourced by bash in the
// node's folder: the commands first, then the tags of the node's areas file,
// and the run folders of its trash not yet undone.
TEST(StartEndToEnd, TheBashCompletionOffersTheCommandsAndTheTags) {
  if (!FileExists("/bin/bash")) GTEST_SKIP() << "bash is not installed";
  Node node;
  PutNode(node);
  node.Put("areas.cfg",
           CrLf({"EchoArea ALPHA echo\\a", "EchoArea ALTO echo\\b", "EchoArea BETA echo\\c"}));
  node.Put("zelvane.ctl", node.Get("zelvane.ctl") + "Trash trash\r\n");
  MakeDir(node.dir / "trash");
  for (const char* run : {"20270101T000000Z-1", "20270102T000000Z-2"}) {
    MakeDir(node.dir / "trash/" + run);
  }
  WriteFile(node.dir / "trash/20270101T000000Z-1/zelvane.undone", "");
  TempDir io;
  WriteFile(io / "stdin", "");
  WriteFile(io / "complete",
            "source " ZELVANE_SOURCE_DIR
            "/doc/zelvane.bash-completion\n"
            "offer() { COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); COMPREPLY=(); _zelvane;"
            " echo \"${COMPREPLY[*]}\"; }\n"
            "offer zelvane --de\n"
            "offer zelvane --tr\n"
            "offer \"$1\" --delete AL\n"
            "offer \"$1\" --delete ALPHA --d\n"
            "offer \"$1\" --undo ''\n"
            "offer \"$1\" --undo --\n");
  ProgramRun run{{"/bin/bash", io / "complete", ZELVANE_BINARY},
                 node.dir.path(),
                 io / "stdin",
                 io / "stdout",
                 io / "stderr"};
  EXPECT_EQ(RunProgram(run), 0) << ReadFile(io / "stderr");
  EXPECT_EQ(ReadFile(io / "stdout"), "--dead --delete\n--trash-list\nALPHA ALTO\n--dry-run\n" +
                                         node.dir / "trash/20270102T000000Z-2\n--dry-run\n");
}

}  // namespace
}  // namespace zelvane
