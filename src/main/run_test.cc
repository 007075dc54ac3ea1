// Whole runs of the program, in-process, checked on the cell model.
#include "main/run.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <new>
#include <stdexcept>

#include "fs/fault_plan.h"
#include "run/banner.h"
#include "testing/fixture.h"
#include "testing/program.h"

namespace zelvane {
namespace {

using Lines = std::vector<std::string>;

// Every cell of the row's text is in this colour on black.
void ExpectRowColours(const CellScreen& screen, int row, uint8_t fg) {
  const std::string text = screen.RowText(row);
  for (int col = 1; col <= static_cast<int>(text.size()); ++col) {
    const Cell& cell = screen.At(col, row);
    EXPECT_EQ(cell.fg, fg) << "row " << row << " col " << col;
    EXPECT_EQ(cell.bg, kBlack) << "row " << row << " col " << col;
  }
}

// The lines the run wrote, in order, up to its n-th line.
Lines TranscriptHead(const Node& node, size_t n) {
  Lines lines = TranscriptLines(node.console);
  if (lines.size() > n) lines.resize(n);
  return lines;
}

// A node whose run can go all the way: an areas file with one area.
void PutWorkingNode(Node& node, const Lines& ctl) {
  node.Put("zelvane.ctl", CrLf(ctl));
  node.Put("areas.cfg", CrLf({"EchoArea ONE one"}));
  MakeDir(node.dir / "echo");
  // Enough for a debug pause and the list screen, whichever comes.
  node.console.Type("x\x1b");
}

TEST(Run, WithoutControlFile) {
  Node node;
  EXPECT_EQ(node.Run(), 0);
  // The message, then the file as the system names it and its reason.
  EXPECT_EQ(node.Screen(), (Lines{StartBanner(), "Reading zelvane.ctl... Done.",
                                  "Cannot open CTL - disk error or not found",
                                  "(" + node.dir / "zelvane.ctl: No such file or directory)"}));
  for (int row = 1; row <= 3; ++row) ExpectRowColours(node.console.screen(), row, kLightGrey);
  EXPECT_EQ(node.err.str(), "");
}

TEST(Run, WithoutSquishLine) {
  Node node;
  node.Put("zelvane.ctl", CrLf({"; nothing here", "squish lower.cfg"}));
  EXPECT_EQ(node.Run(), 0);
  EXPECT_EQ(node.Screen(), (Lines{StartBanner(), "Reading zelvane.ctl... Done.", "Error!",
                                  "Squish CFG file not found ()!"}));
  ExpectRowColours(node.console.screen(), 2, kLightGrey);
  ExpectRowColours(node.console.screen(), 3, kLightRed);
  ExpectRowColours(node.console.screen(), 4, kLightRed);
  EXPECT_EQ(node.console.screen().text_color(), kLightGrey);
}

// The one test that spells the banners out: every other test takes them from
// run/banner, so a change of version shows here.
TEST(Run, SwitchLines) {
  struct Case {
    Lines args;
    Lines expected;
  };
  const std::string debug = "Work in debug mode optionally.";
  const std::string purge = "Purge dead area's files mode enabled.";
  const Case cases[] = {
      {{}, {}},         {{"dp"}, {debug, purge}}, {{"UPDATE"}, {debug, purge}},
      {{"P"}, {purge}}, {{"x", "D"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
    Node node;
    PutWorkingNode(node, {"Squish areas.cfg", "Echo echo"});
    EXPECT_EQ(node.Run(c.args), 0);
    Lines expected = {"Zelvane 0.22 + Tessil 0.2"};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    expected.push_back("Reading zelvane.ctl... Done.");
    EXPECT_EQ(TranscriptHead(node, expected.size()), expected);
    // The start-up lines as they stood on the screen when the list came.
    const CellScreen& before = node.console.before_full_screen();
    for (size_t row = 1; row <= expected.size(); ++row) {
      EXPECT_EQ(before.RowText(static_cast<int>(row)), expected[row - 1]);
      ExpectRowColours(before, static_cast<int>(row), kLightGrey);
    }
    EXPECT_NE(node.console.transcript().find("Zelvane 0.22\nAll OK. Bye.\n"), std::string::npos);
    EXPECT_TRUE(node.console.screen().cursor_visible());
  }
}

TEST(Run, AreaFileInTheControlFileNamesTheAreasFile) {
  Node node;
  PutWorkingNode(node, {"Squish ignored.cfg", "areafile areas.cfg"});
  EXPECT_EQ(node.Run(), 0);
  EXPECT_NE(node.console.transcript().find("Backuping areas.cfg... Done.\n"), std::string::npos);
  EXPECT_EQ(node.console.transcript().find("ignored.cfg"), std::string::npos);
  EXPECT_TRUE(node.Has("areas.bak"));
}

TEST(Run, ParTossConfigurationNamesTheAreasFile) {
  Node node;
  PutWorkingNode(node, {"Squish ignored.cfg", "ParToss yes", "ParTossCFG toss\\partoss.cfg"});
  MakeDir(node.dir / "toss");
  node.Put("toss/partoss.cfg", CrLf({"AREAFILE first.cfg", "; comment", "AreaFile areas.cfg"}));
  EXPECT_EQ(node.Run(), 0);
  EXPECT_EQ(TranscriptHead(node, 3), (Lines{StartBanner(), "Reading zelvane.ctl... Done.",
                                            "Reading toss\\partoss.cfg... Done."}));
  EXPECT_NE(node.console.transcript().find("areas.cfg"), std::string::npos);
  EXPECT_EQ(node.console.transcript().find("ignored.cfg"), std::string::npos);
  EXPECT_EQ(node.console.transcript().find("first.cfg"), std::string::npos);
}

TEST(Run, ParTossConfigurationMissingOrUnnamed) {
  struct Case {
    std::string cfg_line;
    std::string reading_line;
    std::string reason;  // of the system, for a name that names a file
  };
  const Case cases[] = {
      {"ParTossCFG missing.cfg", "Reading missing.cfg... Cannot open CTL - disk error or not found",
       "missing.cfg: No such file or directory)"},
      {"ParTossCFG ", "Reading ... Cannot open CTL - disk error or not found", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cfg_line);
    Node node;
    node.Put("zelvane.ctl", CrLf({"Squish areas.cfg", "ParToss Yes", c.cfg_line}));
    EXPECT_EQ(node.Run(), 0);
    Lines expected = {StartBanner(), "Reading zelvane.ctl... Done.", c.reading_line};
    if (!c.reason.empty()) expected.push_back("(" + node.dir / c.reason);
    EXPECT_EQ(node.Screen(), expected);
    ExpectRowColours(node.console.screen(), 3, kLightGrey);
  }
}

TEST(Run, ParTossConfigurationWithoutAreaFile) {
  Node node;
  node.Put("zelvane.ctl", CrLf({"Squish areas.cfg", "ParToss yes", "ParTossCFG toss.cfg"}));
  node.Put("toss.cfg", CrLf({"; no area file here"}));
  EXPECT_EQ(node.Run(), 0);
  EXPECT_EQ(node.Screen(),
            (Lines{StartBanner(), "Reading zelvane.ctl... Done.", "Reading toss.cfg... Done.",
                   "Error!", "Squish CFG file not found ()!"}));
}

TEST(Run, NoMemoryForTheTables) {
  Node node;
  node.Put("zelvane.ctl", CrLf({"Squish areas.cfg"}));
  node.heap = Heap(1000);
  EXPECT_EQ(node.Run(), 0);
  EXPECT_EQ(node.Screen(),
            (Lines{StartBanner(), "Reading zelvane.ctl... Done.", "Trying write to NIL pointer"}));
}

TEST(Run, ControlFileReadErrors) {
  struct Case {
    FileOp op;
    int nth;
    Lines screen;
  };
  const Case cases[] = {
      // The first read of zelvane.ctl fails.
      {FileOp::kRead, 1, {StartBanner(), "Reading zelvane.ctl... Done.", "Error reading CTL"}},
      // The second read, for AreaFile, fails to open.
      {FileOp::kOpen,
       2,
       {StartBanner(), "Reading zelvane.ctl... Done.",
        "Cannot open CTL - disk error or not found"}},
  };
  for (const Case& c : cases) {
    Node node;
    node.Put("zelvane.ctl", CrLf({"Squish areas.cfg"}));
    node.faults.FailOn(c.op, c.nth, "zelvane.ctl");
    EXPECT_EQ(node.Run(), 0);
    EXPECT_EQ(node.Screen(), c.screen);
  }
}

TEST(Run, UnhandledFileFailureIsARuntimeError) {
  Node node;
  node.Put("zelvane.ctl", CrLf({"Squish areas.cfg"}));
  node.faults.FailOn(FileOp::kEof, 1, "zelvane.ctl");
  EXPECT_EQ(node.Run(), 100);
  EXPECT_EQ(node.err.str().rfind("Runtime error 100 at ", 0), 0u);
  EXPECT_EQ(node.err.str().back(), '\n');
}

TEST(Run, HelpAndVersionChangeNothing) {
  for (const char* arg : {"--help", "-h", "-?", "/?", "--version", "help", "HELP", "-help", "/Help",
                          "/h", "/H", "--HELP"}) {
    SCOPED_TRACE(arg);
    Node node;
    node.Put("zelvane.ctl", CrLf({"Squish areas.cfg"}));
    node.Put("areas.cfg", CrLf({"EchoArea ONE one"}));
    EXPECT_EQ(node.Run({arg}), 0);
    Lines screen = node.Screen();
    ASSERT_FALSE(screen.empty());
    if (std::string(arg) == "--version") {
      EXPECT_EQ(screen, (Lines{VersionLine()}));
    } else {
      EXPECT_EQ(screen[0].rfind("Usage: zelvane", 0), 0u);
    }
    EXPECT_EQ(node.console.transcript().find("Reading"), std::string::npos);
    EXPECT_FALSE(node.Has("areas.bak"));
  }
}

// The usage's first lines name every command.
TEST(Run, TheUsageNamesEveryCommand) {
  Node node;
  EXPECT_EQ(node.Run({"--help"}), 0);
  const Lines screen = node.Screen();
  ASSERT_GE(screen.size(), 2u);
  const std::string usage = screen[0] + "\n" + screen[1];
  for (const char* command :
       {"--list", "--dead", "--erase-dead", "--delete", "--trash-list", "--help", "--version"}) {
    EXPECT_NE(usage.find(command), std::string::npos) << command;
  }
}

// A first parameter that starts with "--" and is no word of the program is
// bad usage, told before any file is read: its letters switch nothing.
TEST(Run, UnknownDoubleDashWordsAreBadUsage) {
  for (const char* arg :
       {"--dump", "--LIST", "--Debug", "--", "--dry-run", "--purge-all", "--\x1b]0;PWNED\x07"}) {
    SCOPED_TRACE(arg);
    Node node;
    PutWorkingNode(node, {"Squish areas.cfg", "Echo echo"});
    node.Put("echo/dead.sqd", "");
    EXPECT_EQ(node.Run({arg}), 2);
    EXPECT_EQ(node.err.str(), "zelvane: unknown command " + std::string(arg) +
                                  " (zelvane --help lists the commands)\n");
    EXPECT_EQ(node.console.transcript(), "");
    EXPECT_FALSE(node.Has("areas.bak"));
    EXPECT_TRUE(node.Has("echo/dead.sqd"));
  }
}

// A terminal that refuses raw mode or the alternate screen ends the run at
// once, with its reason on standard error and status 2: nothing written to the
// console, no key read, no file read or changed (no backup either), in every
// mode; the keys of a whole deletion wait unread.
TEST(Run, ATerminalThatRefusesTheSetUpEndsTheRunBeforeAnyChange) {
  struct Case {
    ScreenSetUp step;
    int error;
    const char* said;
  };
  const Case cases[] = {
      {ScreenSetUp::kRawMode, EIO,
       "zelvane: cannot set the terminal to raw mode: Input/output error\n"},
      {ScreenSetUp::kAltScreen, EIO,
       "zelvane: cannot switch the terminal to its alternate screen: Input/output error\n"},
  };
  for (const Case& c : cases) {
    for (const char* letters : {"", "p", "d"}) {
      SCOPED_TRACE(std::string(c.said) + " with \"" + letters + "\"");
      Node node;
      node.Put("zelvane.ctl", CrLf({"Squish areas.cfg", "Echo echo"}));
      node.Put("areas.cfg", CrLf({"EchoArea ONE echo/one", "EchoArea TWO echo/two"}));
      MakeDir(node.dir / "echo");
      node.Put("echo/one.sqd", "one");
      node.Put("echo/dead.sqd", "dead");
      const Tree before = TreeOf(node.dir.path());
      TypeDeleteArea(node.console, 1);
      const size_t keys = node.console.keys_left();
      node.console.FailSetUp(c.step, c.error);
      EXPECT_EQ(node.Run({letters}), 2);
      EXPECT_EQ(node.err.str(), c.said);
      EXPECT_EQ(node.console.transcript(), "");
      EXPECT_EQ(node.console.full_screen_entries(), 0);
      EXPECT_EQ(node.console.keys_left(), keys);
      EXPECT_EQ(TreeOf(node.dir.path()), before);
    }
  }
}

// What a run says and ends with before anything else, by its first parameter
// and whether standard input and output are terminals.
TEST(Run, StartRefusal) {
  const std::string no_terminal =
      "zelvane: the list screen needs a terminal on standard input and output; without one, use "
      "--list, --dead, --erase-dead, --delete TAG..., --trash-list or --undo (zelvane --help)\n";
  struct Case {
    Lines args;
    bool in;
    bool out;
    std::string said;
  };
  const Case cases[] = {
      {{}, true, true, ""},
      {{"dp"}, true, true, ""},
      {{"--purge"}, true, true, ""},
      {{}, false, true, no_terminal},
      {{}, true, false, no_terminal},
      {{"p"}, false, false, no_terminal},
      {{"--debug"}, true, false, no_terminal},
      {{"--list"}, false, false, ""},
      {{"--delete", "A"}, false, false, ""},
      {{"--help"}, false, false, ""},
      {{"/h"}, false, false, ""},
      {{"--version"}, false, false, ""},
      {{"--dump"},
       false,
       false,
       "zelvane: unknown command --dump (zelvane --help lists the commands)\n"},
      {{"--dump"},
       true,
       true,
       "zelvane: unknown command --dump (zelvane --help lists the commands)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.args.empty() ? "(none)" : c.args[0]) + " " + std::to_string(c.in) +
                 std::to_string(c.out));
    EXPECT_EQ(StartRefusal(c.args, c.in, c.out), c.said);
  }
}

// Throws where the nth `op` on `path` would go on, as memory running out (or
// any other failure) in the middle of that step would.
class ThrowingPlan : public FaultPlan {
 public:
  ThrowingPlan(FileOp op, std::string path, int nth, std::function<void()> thrower)
      : op_(op), path_(std::move(path)), nth_(nth), throw_(std::move(thrower)) {}
  bool Fails(FileOp op, std::string_view path) override {
    if (op == op_ && path == path_ && --nth_ == 0) throw_();
    return false;
  }

 private:
  FileOp op_;
  std::string path_;
  int nth_;
  std::function<void()> throw_;
};

TEST(Run, AnExceptionEndsTheRunWithARuntimeErrorAndTheConsoleRestored) {
  struct Case {
    const char* what;
    FileOp op;
    std::string path;
    int nth;
    std::function<void()> thrower;
    int code;
    std::string phase;
  };
  auto out_of_memory = [] { throw std::bad_alloc(); };
  auto other = [] { throw std::runtime_error("anything"); };
  // The backup opens the areas file and reads its three lines first, and the
  // load takes them again from that read; the erase is the first of the
  // deleted area's bases, once the areas file is the new one.
  const Case cases[] = {
      {"memory runs out while loading", FileOp::kRead, "areas.cfg", 4, out_of_memory, 203,
       "LoadAreas"},
      {"another exception while loading", FileOp::kRead, "areas.cfg", 5, other, 217, "LoadAreas"},
      {"memory runs out erasing a deleted base", FileOp::kErase, "one.sqd", 1, out_of_memory, 203,
       "RewriteAreasFile"},
  };
  const std::string areas = CrLf({"; two areas", "EchoArea ONE one", "EchoArea TWO two"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Node node;
    node.Put("zelvane.ctl", CrLf({"Squish areas.cfg", "Echo echo"}));
    node.Put("areas.cfg", areas);
    node.Put("one.sqd", "");
    TypeDeleteArea(node.console, 1);
    ThrowingPlan plan(c.op, c.path, c.nth, c.thrower);
    Files files(node.dir.path(), "/", &plan);
    std::string err;
    EXPECT_EQ(RunZelvane({}, node.console, files, node.heap, &err), c.code);
    EXPECT_EQ(err, "Runtime error " + std::to_string(c.code) + " at " + c.phase + ".\n");
    const bool listed = c.phase == "RewriteAreasFile";
    EXPECT_EQ(node.console.full_screen_entries(), listed ? 1 : 0);
    EXPECT_FALSE(node.console.full_screen());
    EXPECT_TRUE(node.console.screen().cursor_visible());
    EXPECT_EQ(node.console.screen().text_color(), kLightGrey);
    EXPECT_EQ(node.console.screen().background(), kBlack);
    EXPECT_EQ(node.Get("areas.cfg"), listed ? CrLf({"; two areas", "EchoArea TWO two"}) : areas);
    EXPECT_FALSE(node.Has("areas.tmp"));
  }
}

// Counts the opens of the areas file.
class CountingOpens : public FaultPlan {
 public:
  bool Fails(FileOp op, std::string_view path) override {
    if (op == FileOp::kOpen && path == "areas.cfg") ++opens;
    return false;
  }
  int opens = 0;
};

// Notes how many opens were counted when the list starts.
class ListNotesOpens : public ScriptedConsole {
 public:
  explicit ListNotesOpens(const CountingOpens& plan) : plan_(plan) {}
  void BeginFullScreen() override {
    opens_before_list = plan_.opens;
    ScriptedConsole::BeginFullScreen();
  }
  int opens_before_list = -1;

 private:
  const CountingOpens& plan_;
};

// The backup and the load share one read of the areas file, whether the
// backup is written, is the copy already, or (in debug mode) is not made.
TEST(Run, TheAreasFileIsOpenedOnceBeforeTheList) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    bool backup_there;
  };
  const Case cases[] = {
      {"the backup written", {}, false},
      {"the backup the copy already", {}, true},
      {"debug mode, no backup", {"d"}, false},
  };
  const std::string areas = CrLf({"; two areas", "EchoArea ONE one", "EchoArea TWO two"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Node node;
    node.Put("zelvane.ctl", CrLf({"Squish areas.cfg", "Echo echo"}));
    node.Put("areas.cfg", areas);
    if (c.backup_there) node.Put("areas.bak", areas);
    CountingOpens plan;
    ListNotesOpens console(plan);
    Files files(node.dir.path(), "/", &plan);
    console.Type("x");  // the debug pause's key; the list takes it as nothing
    console.Pause(1);
    console.Key(kEsc);
    std::string err;
    EXPECT_EQ(RunZelvane(c.args, console, files, node.heap, &err), 0) << err;
    EXPECT_EQ(console.opens_before_list, 1);
    EXPECT_EQ(console.full_screen_entries(), 1);
    EXPECT_EQ(node.Get("areas.cfg"), areas);
    EXPECT_EQ(node.Has("areas.bak"), c.args.empty());
  }
}

}  // namespace
}  // namespace zelvane
