#include "commands/commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <set>
#include <sstream>

#include "areas/loader.h"
#include "echoarea/area_line.h"
#include "platform/console.h"
#include "purge/purge.h"
#include "run/limits.h"
#include "testing/fixture.h"
#include "testing/program.h"

namespace zelvane {
namespace {

using Lines = std::vector<std::string>;
Lines Split(const std::string& text) {
  Lines lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A node of AREAS.BBS whose bases lie in the echo folder, and a command run
// over it in-process.
struct CommandNode {
  CommandNode() {
    node.Put("zelvane.ctl", CrLf({"Squish AREAS.BBS", "Echo echo"}));
    MakeDir(node.dir / "echo");
  }

  // Puts the areas file and, for each name, the base files .sqd, .sqi, .sql.
  void Areas(const Lines& lines, const Lines& bases = {}) const {
    node.Put("AREAS.BBS", CrLf(lines));
    for (const std::string& base : bases) {
      for (const char* ext : {".sqd", ".sqi", ".sql"}) node.Put("echo/" + base + ext, base);
    }
  }
  int Run(const Lines& args) { return node.Command(args, &out, &err); }
  // A path of the node as the commands print it: as found on disk.
  std::string OnDisk(const std::string& name) const { return node.dir / name; }
  Lines OnDisk(const Lines& names) const {
    Lines paths;
    for (const std::string& name : names) paths.push_back(OnDisk(name));
    return paths;
  }
  Tree Files() const { return TreeOf(node.dir.path()); }

  Node node;
  std::string out;
  std::string err;
};

const Lines kAreas = {
    "; areas of a test node",
    "EchoArea BETA echo\\beta -$ -p2:5020/1 2:5020/2",
    "EchoArea ALPHA echo\\alpha -0 -p2:5020/10",
    "EchoArea beta echo\\beta2",
    "EchoArea GAMMA echo\\gamma",
    "EchoArea  DELTA echo\\delta",
};
const Lines kBases = {"alpha", "beta", "beta2", "gamma", "orphan"};

TEST(Commands, OnlyTheFirstParameterNamesACommand) {
  EXPECT_TRUE(IsCommand({"--list"}));
  EXPECT_TRUE(IsCommand({"--dead"}));
  EXPECT_TRUE(IsCommand({"--delete", "A"}));
  for (const Lines& args : {Lines{}, Lines{"dp"}, Lines{"d", "--list"}, Lines{"--LIST"},
                            Lines{"--debug"}, Lines{"--purge"}, Lines{"--help"}}) {
    EXPECT_FALSE(IsCommand(args)) << (args.empty() ? "" : args[0]);
  }
}

// Any other first parameter keeps the letter rule: --debug holds a D, --purge a P.
TEST(Commands, OtherDoubleDashParametersStillSwitchLetters) {
  Node node;
  EXPECT_EQ(node.Run({"--debug"}), 0);
  EXPECT_EQ(TranscriptLines(node.console)[1], "Work in debug mode optionally.");
  Node purge;
  EXPECT_EQ(purge.Run({"--purge"}), 0);
  EXPECT_EQ(TranscriptLines(purge.console)[1], "Purge dead area's files mode enabled.");
}

// Bad usage is told before any file is looked at: here there is none at all.
TEST(Commands, BadUsage) {
  const Lines cases[] = {
      {"--list", "x"},           {"--dead", "--dry-run"},       {"--delete"},
      {"--delete", "--dry-run"}, {"--delete", "A", "--dryrun"}, {"--delete", ""},
  };
  for (const Lines& args : cases) {
    CommandNode t;
    t.node.Put("zelvane.ctl", "");
    EXPECT_EQ(t.Run(args), kCommandBadUsage) << args.back();
    EXPECT_EQ(t.out, "");
    EXPECT_NE(t.err.find("\nUsage: zelvane --list | --dead | --delete TAG... [--dry-run]\n"),
              std::string::npos)
        << t.err;
  }
}

// The order is the list screen's, ties included.
TEST(CommandList, PrintsTheFieldsInTheOrderOfTheList) {
  CommandNode t;
  t.Areas({
      "EchoArea B C:\\B1 -p9:99/1 9:99/2",
      "EchoArea B C:\\B2 -0 -p9:99/2",
      "EchoArea A C:\\A",
      "; EchoArea COMMENT C:\\C",
      "EchoArea LONG C:\\LONG -p999:999/999.999",
      "EchoArea a a -p",
      "EchoArea NEWS",
      "EchoArea",
      "EchoArea Z C:\\\xa0\xef -0 ",
      "ECHOAREA CAPS C:\\CAPS",
  });
  const Tree before = t.Files();
  EXPECT_EQ(t.Run({"--list"}), kCommandDone);
  EXPECT_EQ(Split(t.out), (Lines{
                              "\t\t\tHere",
                              "A\tC:\\A\t\tHere",
                              "B\tC:\\B1\t9:99/1\tHere",
                              "B\tC:\\B2\t9:99/2\tPass",
                              "LONG\tC:\\LONG\t999:999/999.999\tHere",
                              "NEWS\t\t\tHere",
                              "Z\tC:\\\xa0\xef\t\tPass",
                              "a\ta\t\tHere",
                          }));
  EXPECT_EQ(t.err, "");
  EXPECT_EQ(t.Files(), before);

  // The loader of the list screen, on the same file.
  RunState run = t.node.State();
  UseDefaultSettings(run, "AREAS.BBS");
  ASSERT_TRUE(Completes(LoadAreas, run));
  Lines screen;
  for (const AreaRecord& area : run.AreaList) {
    screen.push_back(AreaTag(area.line) + "\t" + AreaPath(area.line));
  }
  Lines listed;
  for (const std::string& row : Split(t.out))
    listed.push_back(row.substr(0, row.find('\t', row.find('\t') + 1)));
  EXPECT_EQ(listed, screen);
}

TEST(CommandList, EqualTagsInTheExchangeSortsOrder) {
  CommandNode t;
  t.Areas({"EchoArea B B1", "EchoArea B B2", "EchoArea A A"});
  EXPECT_EQ(t.Run({"--list"}), kCommandDone);
  EXPECT_EQ(Split(t.out), (Lines{"A\tA\t\tHere", "B\tB2\t\tHere", "B\tB1\t\tHere"}));
}

TEST(CommandList, StopsShortAtTheAreaLimitAndSaysSo) {
  CommandNode t;
  Lines lines;
  for (int i = 0; i <= kMaxAreas; ++i) lines.push_back("EchoArea A" + std::to_string(i) + " P");
  t.Areas(lines);
  EXPECT_EQ(t.Run({"--list"}), kCommandFileFailed);
  EXPECT_EQ(Split(t.out).size(), static_cast<size_t>(kMaxAreas));
  EXPECT_EQ(t.err,
            "zelvane: cannot read all of AREAS.BBS: only its first 8000 areas could be "
            "loaded\n");
}

// What --dead lists is exactly what the purge then erases, in its order.
TEST(CommandDead, ListsWhatThePurgeErasesAndErasesNothing) {
  CommandNode t;
  t.Areas({"EchoArea LIVE echo\\live", "; keeps KEPT alive: C:\\KEPT", "EchoArea X C:\\X"});
  for (const char* name : {"live.sqd", "Live.SQI", "dead.sqd", "DEAD.sqi", "dead._qd", "a.b.sqd",
                           "a.sqd", "Odd.SqL", "X.sqp", "other.txt"}) {
    t.node.Put(std::string("echo/") + name, name);
  }
  MakeDir(t.node.dir / "echo/folder.sqd");
  MakeDir(t.node.dir / "echo/KEPT.sqd");
  const Tree before = t.Files();

  EXPECT_EQ(t.Run({"--dead"}), kCommandDone);
  EXPECT_EQ(t.err, "");
  // By extension, then by name; a base goes whole when its first file is found.
  const Lines listed = Split(t.out);
  EXPECT_EQ(listed, t.OnDisk({"echo/a.sqd", "echo/dead.sqd", "echo/DEAD.sqi", "echo/dead._qd",
                              "echo/Odd.SqL"}));
  EXPECT_EQ(t.Files(), before);

  // The purge itself, on the same node.
  RunState run = t.node.State();
  UseDefaultSettings(run, "AREAS.BBS");
  SetKeywordValue(run.SettingsTable, kSettingEcho, "echo");
  ASSERT_TRUE(Completes(PurgeDeadBases, run));
  Lines erased;
  for (const auto& [name, bytes] : before) {
    if (!FileExists(t.node.dir / name)) erased.push_back(t.OnDisk(name));
  }
  EXPECT_EQ(std::set<std::string>(erased.begin(), erased.end()),
            std::set<std::string>(listed.begin(), listed.end()));
}

// The run's own files are never the purge's, whatever their names.
TEST(CommandDead, NeverListsTheRunsOwnFiles) {
  CommandNode t;
  t.node.Put("zelvane.ctl", CrLf({"Squish AREAS.sql", "Echo ."}));
  t.node.Put("AREAS.sql", CrLf({"EchoArea LIVE live"}));
  t.node.Put("AREAS.sqd", "");
  t.node.Put("gone.sqi", "");
  EXPECT_EQ(t.Run({"--dead"}), kCommandDone);
  EXPECT_EQ(Split(t.out), t.OnDisk(Lines{"AREAS.sqd", "gone.sqi"}));
}

TEST(CommandDead, NothingDeadPrintsNothing) {
  CommandNode t;
  t.Areas({"EchoArea ALPHA echo\\alpha"}, {"alpha"});
  EXPECT_EQ(t.Run({"--dead"}), kCommandDone);
  EXPECT_EQ(t.out, "");
  EXPECT_EQ(t.err, "");
}

// The same deletion through the list screen of a whole run, on a node of its
// own: mark the areas whose tags are given, Del, yes, Esc.
Tree DeletedOnTheScreen(const Lines& tags) {
  CommandNode t;
  t.Areas(kAreas, kBases);
  t.Run({"--list"});
  std::set<std::string> wanted;
  for (std::string tag : tags) {
    for (char& c : tag) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    wanted.insert(tag);
  }
  for (const std::string& row : Split(t.out)) {
    std::string tag = row.substr(0, row.find('\t'));
    for (char& c : tag) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    if (wanted.count(tag) != 0) {
      t.node.console.Key(' ');
    } else {
      t.node.console.Extended(kScanDown);
    }
  }
  t.node.console.Extended(kScanDel);
  // The answer comes once the question is up, after the last Down's beep.
  t.node.console.Pause(1000);
  t.node.console.Type("y");
  t.node.console.Key(kEsc);
  EXPECT_EQ(t.node.Run(), 0);
  EXPECT_EQ(t.node.console.keys_left(), 0u);
  return t.Files();
}

TEST(CommandDelete, RemovesWhatTheScreenDeletionRemoves) {
  struct Case {
    const char* what;
    Lines tags;
    Lines erased;
  };
  const Case cases[] = {
      {"one tag", {"GAMMA"}, {"echo/gamma.sqd", "echo/gamma.sqi", "echo/gamma.sql"}},
      {"an equal tag",
       {"BETA"},
       {"echo/beta.sqd", "echo/beta.sqi", "echo/beta.sql", "echo/beta2.sqd", "echo/beta2.sqi",
        "echo/beta2.sql"}},
      {"a tag in lower case", {"alpha"}, {"echo/alpha.sqd", "echo/alpha.sqi", "echo/alpha.sql"}},
      {"two tags, one without bases",
       {"delta", "Gamma"},
       {"echo/gamma.sqd", "echo/gamma.sqi", "echo/gamma.sql"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CommandNode t;
    t.Areas(kAreas, kBases);
    const std::string original = t.node.Get("AREAS.BBS");
    Lines args = {"--delete"};
    args.insert(args.end(), c.tags.begin(), c.tags.end());
    EXPECT_EQ(t.Run(args), kCommandDone);
    EXPECT_EQ(t.err, "");
    EXPECT_EQ(Split(t.out), t.OnDisk(c.erased));
    EXPECT_EQ(t.node.Get("AREAS.bak"), original);
    EXPECT_EQ(t.Files(), DeletedOnTheScreen(c.tags));
  }
}

// All or nothing: one tag that names no area, and nothing changes.
TEST(CommandDelete, AMissingTagChangesNothing) {
  for (const Lines& args : {Lines{"--delete", "NOSUCH"}, Lines{"--delete", "GAMMA", "NOSUCH"},
                            Lines{"--delete", "NOSUCH", "--dry-run"}}) {
    CommandNode t;
    t.Areas(kAreas, kBases);
    const Tree before = t.Files();
    EXPECT_EQ(t.Run(args), kCommandTagNotFound);
    EXPECT_EQ(t.out, "");
    EXPECT_EQ(t.err, "zelvane: no area NOSUCH in AREAS.BBS\n");
    EXPECT_EQ(t.Files(), before);
  }
}

TEST(CommandDelete, DryRunPrintsWhatTheRunWouldAndChangesNoByte) {
  CommandNode t;
  t.Areas(kAreas, kBases);
  const Tree before = t.Files();
  EXPECT_EQ(t.Run({"--delete", "--dry-run", "beta", "GAMMA"}), kCommandDone);
  EXPECT_EQ(t.Files(), before);
  const std::string dry = t.out;
  EXPECT_EQ(t.Run({"--delete", "beta", "GAMMA"}), kCommandDone);
  EXPECT_EQ(t.out, dry);
  EXPECT_EQ(Split(dry).size(), 9u);
}

// Its six names would be bare extensions in the current folder.
TEST(CommandDelete, AnAreaWithoutAPathErasesNoFile) {
  CommandNode t;
  t.Areas({"EchoArea NOPATH", "EchoArea KEEP echo\\keep"});
  t.node.Put(".sqd", "");
  EXPECT_EQ(t.Run({"--delete", "NOPATH"}), kCommandDone);
  EXPECT_EQ(t.out, "");
  EXPECT_TRUE(t.node.Has(".sqd"));
  EXPECT_EQ(t.node.Get("AREAS.BBS"), CrLf({"EchoArea KEEP echo\\keep"}));
}

// An area whose base plus an extension is the areas file itself: deleting it,
// on the screen or by the command, takes its other files and leaves the areas
// file to be rewritten.
TEST(CommandDelete, NeitherDeletionErasesTheAreasFile) {
  const Lines kept = {"EchoArea KEEP echo\\keep"};
  for (bool onScreen : {true, false}) {
    SCOPED_TRACE(onScreen ? "on the screen" : "by the command");
    CommandNode t;
    t.node.Put("zelvane.ctl", CrLf({"Squish AREAS.sql", "Echo echo"}));
    t.node.Put("AREAS.sql", CrLf({"EchoArea AREAS AREAS", kept[0]}));
    t.node.Put("AREAS.sqd", "");
    if (onScreen) {
      TypeDeleteArea(t.node.console, 1);
      EXPECT_EQ(t.node.Run(), 0);
    } else {
      EXPECT_EQ(t.Run({"--delete", "AREAS"}), kCommandDone);
      EXPECT_EQ(Split(t.out), t.OnDisk(Lines{"AREAS.sqd"}));
    }
    EXPECT_FALSE(t.node.Has("AREAS.sqd"));
    EXPECT_EQ(t.node.Get("AREAS.sql"), CrLf(kept));
  }
}

// The areas file named through a link that an area's base reaches: echo\areas
// plus .sqd is the link itself. No way of erasing, on the screen, by the
// commands or by the purge, takes the link, and the base's own file goes.
TEST(CommandDelete, NoErasureTakesTheAreasFileThroughItsLink) {
  const Lines kept = {"EchoArea KEEP echo\\keep"};
  enum class Way { kScreen, kDelete, kDead, kPurge };
  for (Way way : {Way::kScreen, Way::kDelete, Way::kDead, Way::kPurge}) {
    SCOPED_TRACE(static_cast<int>(way));
    CommandNode t;
    t.node.Put("zelvane.ctl", CrLf({"Squish echo\\areas.sqd", "Echo echo"}));
    const bool deletes = way == Way::kScreen || way == Way::kDelete;
    t.node.Put("real.cfg", CrLf(deletes ? Lines{"EchoArea GONE echo\\areas", kept[0]} : kept));
    std::filesystem::create_symlink("../real.cfg", t.node.dir / "echo/areas.sqd");
    t.node.Put("echo/areas.sqi", "");
    const Lines erased = t.OnDisk(Lines{"echo/areas.sqi"});
    if (way == Way::kScreen) {
      TypeDeleteArea(t.node.console, 1);
      EXPECT_EQ(t.node.Run(), 0);
    } else if (way == Way::kPurge) {
      t.node.console.Type("\x1b");
      EXPECT_EQ(t.node.Run({"p"}), 0);
      const Lines said = TranscriptLines(t.node.console);
      ASSERT_GE(said.size(), 3u);
      EXPECT_EQ(said[said.size() - 3], "Purge mode finished. Found&killed 1 dead area's files");
    } else {
      EXPECT_EQ(t.Run(way == Way::kDead ? Lines{"--dead"} : Lines{"--delete", "GONE"}),
                kCommandDone);
      EXPECT_EQ(Split(t.out), erased);
    }
    EXPECT_TRUE(std::filesystem::is_symlink(t.node.dir / "echo/areas.sqd"));
    EXPECT_EQ(t.node.Has("echo/areas.sqi"), way == Way::kDead);
    EXPECT_EQ(t.node.Get("real.cfg"), CrLf(kept));
  }
}

// Every failure, through the fault plan: its status, its message, and the
// areas file either the old one or the complete new one.
TEST(CommandFailures, EachFileFailureHasItsStatusAndLeavesNoHalfChange) {
  const std::string gone = "EchoArea GAMMA echo\\gamma";
  struct Case {
    Lines args;
    FileOp op;
    int nth;
    const char* pathPart;
    const char* message;
    bool newAreas;
  };
  const Case cases[] = {
      {{"--list"}, FileOp::kOpen, 1, "zelvane.ctl", "cannot open zelvane.ctl", false},
      {{"--dead"}, FileOp::kRead, 1, "zelvane.ctl", "cannot read zelvane.ctl", false},
      {{"--delete", "GAMMA"}, FileOp::kOpen, 2, "zelvane.ctl", "cannot open zelvane.ctl", false},
      {{"--list"}, FileOp::kOpen, 1, "AREAS.BBS", "cannot open AREAS.BBS", false},
      {{"--list"}, FileOp::kRead, 3, "AREAS.BBS", "cannot read AREAS.BBS", false},
      {{"--dead"}, FileOp::kOpen, 1, "AREAS.BBS", "cannot open AREAS.BBS", false},
      {{"--dead"}, FileOp::kList, 1, "echo", "cannot read folder echo", false},
      {{"--dead"}, FileOp::kRead, 2, "AREAS.BBS", "cannot read AREAS.BBS", false},
      {{"--delete", "GAMMA"}, FileOp::kRead, 1, "AREAS.BBS", "cannot read AREAS.BBS", false},
      {{"--delete", "GAMMA"}, FileOp::kOpen, 2, "AREAS.BBS", "cannot open AREAS.BBS", false},
      {{"--delete", "GAMMA"}, FileOp::kCreate, 1, "bak", "cannot create AREAS.bak", false},
      {{"--delete", "GAMMA"}, FileOp::kWrite, 2, "bak", "cannot write AREAS.bak", false},
      {{"--delete", "GAMMA"}, FileOp::kClose, 1, "bak", "cannot write AREAS.bak", false},
      {{"--delete", "GAMMA"}, FileOp::kRename, 1, "bak", "cannot write AREAS.bak", false},
      {{"--delete", "GAMMA"}, FileOp::kOpen, 3, "AREAS.BBS", "cannot open AREAS.BBS", false},
      {{"--delete", "GAMMA"}, FileOp::kRead, 8, "AREAS.BBS", "cannot read AREAS.BBS", false},
      {{"--delete", "GAMMA"}, FileOp::kRead, 14, "AREAS.BBS", "cannot read AREAS.BBS", false},
      {{"--delete", "GAMMA"}, FileOp::kCreate, 1, "tmp", "cannot write AREAS.tmp", false},
      {{"--delete", "GAMMA"}, FileOp::kWrite, 3, "tmp", "cannot write AREAS.tmp", false},
      {{"--delete", "GAMMA"}, FileOp::kClose, 1, "tmp", "cannot write AREAS.tmp", false},
      {{"--delete", "GAMMA"},
       FileOp::kRename,
       1,
       "AREAS.BBS",
       "cannot replace AREAS.BBS with AREAS.tmp",
       false},
      {{"--delete", "GAMMA"}, FileOp::kErase, 2, "gamma", "cannot erase ", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.message);
    CommandNode t;
    t.Areas(kAreas, kBases);
    const std::string original = t.node.Get("AREAS.BBS");
    t.node.faults.FailOn(c.op, c.nth, c.pathPart);
    EXPECT_EQ(t.Run(c.args), kCommandFileFailed);
    EXPECT_EQ(t.err.rfind(std::string("zelvane: ") + c.message, 0), 0u) << t.err;
    EXPECT_EQ(Split(t.err).size(), 1u) << t.err;
    // A failure the fault plan made has no reason from the system.
    EXPECT_EQ(t.err.find(": ", 9), std::string::npos) << t.err;
    std::string expected = original;
    if (c.newAreas) expected.erase(expected.find(gone), gone.size() + 2);
    EXPECT_EQ(t.node.Get("AREAS.BBS"), expected);
    // The temporary file stays only when it could not be put in place.
    EXPECT_EQ(t.node.Has("AREAS.tmp"),
              c.op == FileOp::kRename && std::string(c.pathPart) == "AREAS.BBS");
    // The bases go only after the new areas file is in place.
    EXPECT_EQ(t.node.Has("echo/gamma.sqd"), !c.newAreas);
    EXPECT_TRUE(t.node.Has("echo/gamma.sqi"));
  }
}

// A folder listing that breaks off part way (EIO after three entries) is a
// failure, never a shorter folder: the commands stop with status 3 and the
// system's reason, the screen's purge says so and goes on to its count. The
// purge's searches list "echo\"; a lookup in another case lists ".../echo".
TEST(CommandFailures, AFolderListingCutShortIsAFailureAndChangesNothing) {
  struct Case {
    Lines args;  // none: a screen run with the purge
    const char* pathPart;
    int nth;
    const char* message;
  };
  const std::string reason = ": Input/output error";
  // Seven entries, "." and ".." and the end: ten reads a listing.
  const Case cases[] = {
      {{"--dead"}, "echo\\", 4, "zelvane: cannot read folder echo"},
      {{"--dead"}, "echo\\", 2 * 10 + 4, "zelvane: cannot read folder echo"},
      {{"--delete", "GAMMA"}, "/echo", 4, "zelvane: cannot look up echo\\Gamma.sqd"},
      {{"--delete", "GAMMA", "--dry-run"}, "/echo", 4, "zelvane: cannot look up echo\\Gamma.sqd"},
      {{}, "echo\\", 4, "Cannot read folder echo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "the screen" : c.args.back());
    CommandNode t;
    t.Areas({"EchoArea GAMMA echo\\Gamma", "EchoArea KEEP echo\\keep"}, {"gamma", "keep"});
    t.node.Put("echo/dead.sqd", "");
    const std::string areas = t.node.Get("AREAS.BBS");
    const Tree echo = TreeOf(t.node.dir / "echo");
    t.node.faults.FailOn(FileOp::kListEntry, c.nth, c.pathPart, EIO);
    if (c.args.empty()) {
      t.node.console.Type("\x1b");
      EXPECT_EQ(t.node.Run({"p"}), 0);
      const Lines said = TranscriptLines(t.node.console);
      const auto at = std::find(said.begin(), said.end(), c.message + reason);
      ASSERT_NE(at, said.end()) << t.node.console.transcript();
      EXPECT_EQ(at[1], "Purge mode finished. Found&killed 0 dead area's files");
    } else {
      EXPECT_EQ(t.Run(c.args), kCommandFileFailed);
      EXPECT_EQ(t.err, c.message + reason + "\n");
      EXPECT_FALSE(t.node.Has("AREAS.bak"));
    }
    EXPECT_EQ(TreeOf(t.node.dir / "echo"), echo);
    EXPECT_EQ(t.node.Get("AREAS.BBS"), areas);
  }
}

TEST(CommandFailures, TheSystemsReasonFollowsTheFile) {
  CommandNode t;
  EXPECT_EQ(t.Run({"--list"}), kCommandFileFailed);
  EXPECT_EQ(t.err, "zelvane: cannot open AREAS.BBS: No such file or directory\n");
  MakeDir(t.node.dir / "AREAS.BBS");
  EXPECT_EQ(t.Run({"--delete", "A"}), kCommandFileFailed);
  EXPECT_EQ(t.err, "zelvane: cannot open AREAS.BBS: Is a directory\n");
  std::filesystem::remove(t.node.dir / "zelvane.ctl");
  EXPECT_EQ(t.Run({"--dead"}), kCommandFileFailed);
  EXPECT_EQ(t.err, "zelvane: cannot open zelvane.ctl: No such file or directory\n");
}

// A message names a path or a tag as it stands, but a control byte in it
// reaches standard error as '?'; the data on standard output stays as the
// file holds it (the program shows it as '?' only on a terminal).
TEST(CommandFailures, ControlBytesInMessagesAreShownAsQuestionMarks) {
  struct Case {
    Lines ctl;
    Lines args;
    std::string err;
  };
  const Case cases[] = {
      {{"Squish x\x1b]0;PWNED\x07.cfg"}, {"--list"},
       "zelvane: cannot open x?]0;PWNED?.cfg: No such file or directory\n"},
      {{"Squish AREAS.BBS", "Echo e\x1b[2Jcho"}, {"--dead"},
       "zelvane: cannot read folder e?[2Jcho: No such file or directory\n"},
      {{"Squish AREAS.BBS"}, {"--delete", "ALPHA", "NO\x1b[2J\x7f"},
       "zelvane: no area NO?[2J? in AREAS.BBS\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    CommandNode t;
    t.Areas(kAreas, kBases);
    t.node.Put("zelvane.ctl", CrLf(c.ctl));
    t.Run(c.args);
    EXPECT_EQ(t.err, c.err);
  }
  CommandNode t;
  t.Areas({"EchoArea EV\x1b]0;IL\x07 echo\\evil"});
  EXPECT_EQ(t.Run({"--list"}), kCommandDone);
  EXPECT_EQ(t.out, "EV\x1b]0;IL\x07\techo\\evil\t\tHere\n");
  EXPECT_EQ(t.Run({"--delete", "A", "-\x1b[2J"}), kCommandBadUsage);
  EXPECT_EQ(t.err.rfind("zelvane: unknown option -?[2J\nUsage: ", 0), 0u) << t.err;
}

TEST(CommandFailures, OutputThatCannotBeWrittenIsAFailure) {
  CommandNode t;
  t.Areas(kAreas, kBases);
  std::ostream nowhere(nullptr);
  std::ostringstream err;
  EXPECT_EQ(RunCommand({"--list"}, t.node.files, t.node.heap, nowhere, err), kCommandFileFailed);
  EXPECT_EQ(err.str(), "zelvane: cannot write the standard output\n");
}

TEST(CommandFailures, DeadNeedsAnEchoFolderToSearch) {
  CommandNode t;
  t.Areas(kAreas, kBases);
  t.node.Put("zelvane.ctl", CrLf({"Squish AREAS.BBS"}));
  EXPECT_EQ(t.Run({"--dead"}), kCommandFileFailed);
  EXPECT_EQ(t.err, "zelvane: no Echo folder named (Echo in zelvane.ctl)\n");
  t.node.Put("zelvane.ctl", CrLf({"Squish AREAS.BBS", "Echo MAIL\\GONE"}));
  EXPECT_EQ(t.Run({"--dead"}), kCommandFileFailed);
  EXPECT_EQ(t.err, "zelvane: cannot read folder MAIL\\GONE: No such file or directory\n");
  EXPECT_EQ(t.out, "");
}

TEST(CommandFailures, NoAreasFileNamed) {
  CommandNode t;
  t.node.Put("zelvane.ctl", CrLf({"Echo echo"}));
  EXPECT_EQ(t.Run({"--list"}), kCommandFileFailed);
  EXPECT_EQ(t.err, "zelvane: no areas file named (Squish or AreaFile in zelvane.ctl)\n");
  t.node.Put("zelvane.ctl", CrLf({"ParToss Yes", "ParTossCFG partoss.cfg"}));
  EXPECT_EQ(t.Run({"--list"}), kCommandFileFailed);
  EXPECT_EQ(t.err, "zelvane: cannot open partoss.cfg: No such file or directory\n");
}

}  // namespace
}  // namespace zelvane
