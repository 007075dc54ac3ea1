#include "commands/commands.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string_view>
#include <utility>

#include "areas/loader.h"
#include "echoarea/area_line.h"
#include "process/descriptor_buffer.h"
#include "purge/purge.h"
#include "run/limits.h"
#include "terminal/console.h"
#include "testing/fixture.h"
#include "testing/held_lock.h"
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
  EXPECT_TRUE(IsCommand({"--erase-dead"}));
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
      {"--list", "x"},
      {"--dead", "--dry-run"},
      {"--delete"},
      {"--delete", "--dry-run"},
      {"--delete", "A", "--dryrun"},
      {"--delete", ""},
      {"--delete", "A", "--min-age", "5"},
      {"--dead", "--min-age", "5"},
      {"--erase-dead", "A"},
      {"--erase-dead", "--dryrun"},
      {"--erase-dead", "--min-age"},
      {"--erase-dead", "--min-age", ""},
      {"--erase-dead", "--min-age", "x"},
      {"--erase-dead", "--min-age", "-5"},
      {"--erase-dead", "--min-age", "+5"},
      {"--erase-dead", "--min-age", " 5"},
      {"--erase-dead", "--min-age", "1.5"},
      {"--erase-dead", "--min-age", "5m"},
      {"--erase-dead", "--min-age", "99999999999"},
      {"--erase-dead", "--min-age", "--dry-run"},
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
  CommandNode t;
  EXPECT_EQ(t.Run({"--erase-dead", "--min-age", "1h"}), kCommandBadUsage);
  EXPECT_EQ(t.err.rfind("zelvane: --min-age needs a number of minutes, not 1h\n", 0), 0u) << t.err;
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
  for (const AreaRecord& area : run.area_list) {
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
  EXPECT_EQ(listed, t.OnDisk({"echo/a.b.sqd", "echo/a.sqd", "echo/dead.sqd", "echo/DEAD.sqi",
                              "echo/dead._qd", "echo/Odd.SqL"}));
  EXPECT_EQ(t.Files(), before);

  // The purge itself, on the same node.
  RunState run = t.node.State();
  UseDefaultSettings(run, "AREAS.BBS");
  run.settings_table->SetValue(kSettingEcho, "echo");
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

// Sets a file's time of last change to `seconds` from now.
void Age(const std::string& path, long long seconds) {
  const struct timespec when = {static_cast<time_t>(std::time(nullptr) + seconds), 0};
  const struct timespec times[2] = {when, when};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// Every file of the node's echo folder made `seconds` old.
void AgeAll(const CommandNode& t, long long seconds) {
  for (const auto& entry : std::filesystem::directory_iterator(t.node.dir / "echo")) {
    Age(entry.path(), -seconds);
  }
}

constexpr long long kMinute = 60;
constexpr long long kHours2 = 120 * kMinute;

// What --dead lists is what --erase-dead erases, a dry run printing the same
// and changing nothing; once they are gone, nothing is dead.
TEST(CommandEraseDead, ErasesExactlyWhatDeadLists) {
  CommandNode t;
  t.Areas({"EchoArea LIVE echo\\live", "; keeps KEPT alive: C:\\KEPT", "EchoArea X C:\\X"});
  for (const char* name : {"live.sqd", "Live.SQI", "dead.sqd", "DEAD.sqi", "dead._qd", "a.b.sqd",
                           "a.sqd", "Odd.SqL", "X.sqp", "other.txt", "kept.sqd"}) {
    t.node.Put(std::string("echo/") + name, name);
  }
  MakeDir(t.node.dir / "echo/folder.sqd");
  AgeAll(t, kHours2);
  const Tree before = t.Files();
  ASSERT_EQ(t.Run({"--dead"}), kCommandDone);
  const std::string listed = t.out;
  ASSERT_EQ(Split(listed).size(), 6u);

  EXPECT_EQ(t.Run({"--erase-dead", "--dry-run"}), kCommandDone);
  EXPECT_EQ(t.out, listed);
  EXPECT_EQ(t.err, "");
  EXPECT_EQ(t.Files(), before);

  EXPECT_EQ(t.Run({"--erase-dead"}), kCommandDone);
  EXPECT_EQ(t.out, listed);
  EXPECT_EQ(t.err, "");
  Tree expected = before;
  for (const std::string& path : Split(listed))
    expected.erase(path.substr(t.node.dir.path().size() + 1));
  EXPECT_EQ(t.Files(), expected);

  EXPECT_EQ(t.Run({"--erase-dead"}), kCommandDone);
  EXPECT_EQ(t.out, "");
  EXPECT_EQ(t.Run({"--dead"}), kCommandDone);
  EXPECT_EQ(t.out, "");
}

// A Linux node's dotted names: a base is the name less its extension, so
// ru.linux lives by its area's line and the others are dead whole.
TEST(CommandEraseDead, DottedBaseNamesGoWhole) {
  CommandNode t;
  t.Areas({"EchoArea RU.LINUX echo/ru.linux -$"});
  for (const char* name : {"ru.linux.sqd", "ru.linux.sqi", "xo.dead.echo.sqd", "xo.dead.echo.sqi",
                           "xo.dead.echo.sql", "zz.dead.sqd", "zz.dead.sqi", "zz.dead.sqp"}) {
    t.node.Put(std::string("echo/") + name, name);
  }
  AgeAll(t, 180 * kMinute);  // three hours
  const Tree before = t.Files();
  const Lines dead =
      t.OnDisk({"echo/xo.dead.echo.sqd", "echo/xo.dead.echo.sqi", "echo/xo.dead.echo.sql",
                "echo/zz.dead.sqd", "echo/zz.dead.sqi", "echo/zz.dead.sqp"});
  EXPECT_EQ(t.Run({"--dead"}), kCommandDone);
  EXPECT_EQ(Split(t.out), dead);
  EXPECT_EQ(t.Files(), before);

  EXPECT_EQ(t.Run({"--erase-dead"}), kCommandDone);
  EXPECT_EQ(Split(t.out), dead);
  EXPECT_EQ(t.err, "");
  Tree left = before;
  for (const std::string& path : dead) left.erase(path.substr(t.node.dir.path().size() + 1));
  EXPECT_EQ(t.Files(), left);
}

// A base goes only when its newest file is at least --min-age minutes old; a
// base spared is spared whole, counted once, however many files it has.
// PurgeMinAge in zelvane.ctl stands for a --min-age not given.
TEST(CommandEraseDead, SparesABaseYoungerThanTheMinimumAge) {
  struct Case {
    Lines args;
    Lines erased;
    const char* err;
    const char* ctl_line = "";
  };
  const Lines old = {"echo/old.sqd", "echo/old.sqi", "echo/old.sql"};
  const Lines mixed = {"echo/mixed.sqd", "echo/mixed.sqi", "echo/mixed.sql"};
  const Lines ahead = {"echo/ahead.sqd", "echo/ahead.sqi", "echo/ahead.sql"};
  auto all = [](std::initializer_list<Lines> parts) {
    Lines lines;
    for (const Lines& part : parts) lines.insert(lines.end(), part.begin(), part.end());
    return lines;
  };
  const Case cases[] = {
      {{}, old, "zelvane: spared 2 bases younger than 60 minutes\n"},
      {{"--min-age", "3"}, all({mixed, old}), "zelvane: spared 1 base younger than 3 minutes\n"},
      {{"--min-age", "0"}, all({ahead, mixed, old}), ""},
      {{"--min-age", "1000", "--dry-run"},
       {},
       "zelvane: spared 3 bases younger than 1000 minutes\n"},
      {{"--min-age", "1"}, all({mixed, old}), "zelvane: spared 1 base younger than 1 minute\n"},
      {{}, all({mixed, old}), "zelvane: spared 1 base younger than 3 minutes\n", "PurgeMinAge 3"},
      {{}, all({ahead, mixed, old}), "", "PurgeMinAge 0"},
      {{}, {}, "zelvane: spared 3 bases younger than 1000 minutes\n", "PurgeMinAge 1000"},
      {{"--min-age", "0"}, all({ahead, mixed, old}), "", "PurgeMinAge 1000"},
      {{"--min-age", "3"},
       all({mixed, old}),
       "zelvane: spared 1 base younger than 3 minutes\n",
       "PurgeMinAge 0"},
  };
  for (const Case& c : cases) {
    CommandNode t;
    t.node.Put("zelvane.ctl", CrLf({"Squish AREAS.BBS", "Echo echo", c.ctl_line}));
    t.Areas({"EchoArea LIVE echo\\live"}, {"old", "mixed", "ahead"});
    AgeAll(t, kHours2);
    // Its newest file is five minutes old; the other base's time is ahead of the clock.
    Age(t.node.dir / "echo/mixed.sqi", -5 * kMinute);
    Age(t.node.dir / "echo/ahead.sql", 60 * kMinute);
    Lines args = {"--erase-dead"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE((c.args.size() > 1 ? c.args[1] : "default") + std::string(" ") + c.ctl_line);
    EXPECT_EQ(t.Run(args), kCommandDone);
    EXPECT_EQ(t.err, c.err);
    EXPECT_EQ(Split(t.out), t.OnDisk(c.erased));
    const bool dry = args.back() == "--dry-run";
    for (const std::string& name : all({old, mixed, ahead})) {
      const bool erased = std::find(c.erased.begin(), c.erased.end(), name) != c.erased.end();
      EXPECT_EQ(t.node.Has(name), dry || !erased) << name;
    }
  }
}

// A base's age counts a link by the file it leads to, not the link's own
// time, and a folder among its names not at all; a run file there counts
// for nothing either. The command and its dry run agree.
TEST(CommandEraseDead, ABasesAgeCountsWhatALinkLeadsToAndNoFolder) {
  for (const bool dry : {false, true}) {
    SCOPED_TRACE(dry ? "dry run" : "erase");
    CommandNode t;
    t.Areas({"EchoArea LIVE echo\\live"}, {"young", "old", "folder"});
    t.node.Put("new.dat", "");
    t.node.Put("old.dat", "");
    ASSERT_EQ(::symlink("../new.dat", (t.node.dir / "echo/young.sqp").c_str()), 0);
    ASSERT_EQ(::symlink("../old.dat", (t.node.dir / "echo/old.sqp").c_str()), 0);
    MakeDir(t.node.dir / "echo/folder.sqp");
    AgeAll(t, kHours2);
    // New: the file one link leads to, the folder, and the links themselves.
    Age(t.node.dir / "new.dat", 0);
    Age(t.node.dir / "old.dat", -kHours2);
    Age(t.node.dir / "echo/folder.sqp", 0);
    const struct timespec now[2] = {{std::time(nullptr), 0}, {std::time(nullptr), 0}};
    for (const char* link : {"echo/young.sqp", "echo/old.sqp"}) {
      ASSERT_EQ(::utimensat(AT_FDCWD, (t.node.dir / link).c_str(), now, AT_SYMLINK_NOFOLLOW), 0);
    }
    Lines args = {"--erase-dead"};
    if (dry) args.push_back("--dry-run");
    EXPECT_EQ(t.Run(args), kCommandDone);
    EXPECT_EQ(t.err, "zelvane: spared 1 base younger than 60 minutes\n");
    const Lines taken = {"echo/folder.sqd", "echo/folder.sqi", "echo/folder.sql", "echo/old.sqd",
                         "echo/old.sqi",    "echo/old.sql",    "echo/old.sqp"};
    EXPECT_EQ(Split(t.out), t.OnDisk(taken));
    for (const std::string& name : taken) EXPECT_EQ(t.node.Has(name), dry) << name;
    EXPECT_TRUE(t.node.Has("echo/young.sqd"));
    EXPECT_TRUE(std::filesystem::is_directory(t.node.dir / "echo/folder.sqp"));
  }
}

// Bases of the run's own names, in the Echo folder, as files or as links
// that lead to them: neither listed nor erased.
TEST(CommandEraseDead, NeverErasesTheRunsOwnFiles) {
  struct Case {
    const char* what;
    Lines ctl;
    void (*set_up)(const Node&);
    const char* own;
  };
  const Case cases[] = {
      {"the areas file",
       {"Squish echo/AREAS.sql", "Echo echo"},
       [](const Node& n) { n.Put("echo/AREAS.sql", CrLf({"EchoArea LIVE echo\\live"})); },
       "echo/AREAS.sql"},
      {"a link that Squish names",
       {"Squish echo/areas.sqd", "Echo echo"},
       [](const Node& n) {
         ASSERT_EQ(::symlink("../AREAS.BBS", (n.dir / "echo/areas.sqd").c_str()), 0);
       },
       "echo/areas.sqd"},
      {"the ParToss configuration",
       {"Squish AREAS.BBS", "Echo echo", "ParTossCFG echo/par.sqi"},
       [](const Node& n) { n.Put("echo/par.sqi", "AreaFile AREAS.BBS"); },
       "echo/par.sqi"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CommandNode t;
    t.node.Put("zelvane.ctl", CrLf(c.ctl));
    t.Areas({"EchoArea LIVE echo\\live"}, {"gone"});
    c.set_up(t.node);
    EXPECT_EQ(t.Run({"--erase-dead", "--min-age", "0"}), kCommandDone);
    EXPECT_EQ(t.err, "");
    EXPECT_EQ(Split(t.out), t.OnDisk(Lines{"echo/gone.sqd", "echo/gone.sqi", "echo/gone.sql"}));
    EXPECT_TRUE(std::filesystem::is_symlink(t.node.dir / c.own) || t.node.Has(c.own));
    EXPECT_EQ(t.node.Get("AREAS.BBS"), CrLf({"EchoArea LIVE echo\\live"}));
  }
}

// The areas file named through a link that stands among the bases, with a
// base name of its own: every eraser passes it over, and the file it leads to.
TEST(CommandEraseDead, ALinkThatSquishNamesIsErasedByNoOne) {
  enum class Eraser { kScreenPurge, kEraseDead, kDelete };
  for (Eraser eraser : {Eraser::kScreenPurge, Eraser::kEraseDead, Eraser::kDelete}) {
    const char* const names[] = {"the screen's purge", "--erase-dead", "--delete"};
    SCOPED_TRACE(names[static_cast<int>(eraser)]);
    CommandNode t;
    t.node.Put("zelvane.ctl", CrLf({"Squish echo/areas.sqd", "Echo echo"}));
    t.Areas({"EchoArea GONE echo\\areas", "EchoArea LIVE echo\\live"}, {"live"});
    ASSERT_EQ(::symlink("../AREAS.BBS", (t.node.dir / "echo/areas.sqd").c_str()), 0);
    if (eraser == Eraser::kScreenPurge) {
      // Its line gone, the base of GONE is dead.
      t.node.Put("AREAS.BBS", CrLf({"EchoArea LIVE echo\\live"}));
      RunState run = t.node.State();
      UseDefaultSettings(run, "echo/areas.sqd");
      run.settings_table->SetValue(kSettingEcho, "echo");
      EXPECT_TRUE(Completes(PurgeDeadBases, run));
    } else if (eraser == Eraser::kEraseDead) {
      t.node.Put("AREAS.BBS", CrLf({"EchoArea LIVE echo\\live"}));
      EXPECT_EQ(t.Run({"--erase-dead", "--min-age", "0"}), kCommandDone);
      EXPECT_EQ(t.out, "");
    } else {
      EXPECT_EQ(t.Run({"--delete", "GONE"}), kCommandDone);
      EXPECT_EQ(t.out, "");
    }
    EXPECT_TRUE(std::filesystem::is_symlink(t.node.dir / "echo/areas.sqd"));
    EXPECT_EQ(t.node.Get("AREAS.BBS"), CrLf({"EchoArea LIVE echo\\live"}));
  }
}

// While another run changes the areas file, the purge waits no longer than
// it is told to, erases nothing and says it is busy; looking takes no lock.
TEST(CommandEraseDead, ABusyNodeIsLeftAsItIs) {
  CommandNode t;
  t.Areas(kAreas, kBases);
  AgeAll(t, kHours2);
  t.node.faults.set_lock_wait_ms(0);
  const Tree before = t.Files();
  const Lines orphan = t.OnDisk(Lines{"echo/orphan.sqd", "echo/orphan.sqi", "echo/orphan.sql"});
  {
    HeldLock other(t.node.dir.path());
    EXPECT_EQ(t.Run({"--erase-dead"}), kCommandBusy);
    EXPECT_EQ(t.out, "");
    EXPECT_EQ(t.err, "zelvane: AREAS.BBS is in use by another run\n");
    EXPECT_EQ(t.Files(), before);
    for (const Lines& args : {Lines{"--erase-dead", "--dry-run"}, Lines{"--dead"}}) {
      EXPECT_EQ(t.Run(args), kCommandDone) << args.back();
      EXPECT_EQ(Split(t.out), orphan);
    }
    EXPECT_EQ(t.Files(), before);
  }
  EXPECT_EQ(t.Run({"--erase-dead"}), kCommandDone);
  EXPECT_EQ(Split(t.out), orphan);
  EXPECT_FALSE(t.node.Has("echo/orphan.sqd"));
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
    // Said on standard error: each area deleted, by its tag as the file has it.
    Lines deleted;
  };
  const Case cases[] = {
      {"one tag",
       {"GAMMA"},
       {"echo/gamma.sqd", "echo/gamma.sqi", "echo/gamma.sql"},
       {"zelvane: deleted GAMMA"}},
      {"an equal tag",
       {"BETA"},
       {"echo/beta.sqd", "echo/beta.sqi", "echo/beta.sql", "echo/beta2.sqd", "echo/beta2.sqi",
        "echo/beta2.sql"},
       {"zelvane: deleted BETA", "zelvane: deleted beta"}},
      {"a tag in lower case",
       {"alpha"},
       {"echo/alpha.sqd", "echo/alpha.sqi", "echo/alpha.sql"},
       {"zelvane: deleted ALPHA"}},
      {"two tags, one without bases",
       {"delta", "Gamma"},
       {"echo/gamma.sqd", "echo/gamma.sqi", "echo/gamma.sql"},
       {"zelvane: deleted DELTA", "zelvane: deleted GAMMA"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CommandNode t;
    t.Areas(kAreas, kBases);
    const std::string original = t.node.Get("AREAS.BBS");
    Lines args = {"--delete"};
    args.insert(args.end(), c.tags.begin(), c.tags.end());
    EXPECT_EQ(t.Run(args), kCommandDone);
    EXPECT_EQ(Split(t.err), c.deleted);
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
  // In the order of the list, as they were deleted.
  EXPECT_EQ(Split(t.err), (Lines{"zelvane: would delete BETA", "zelvane: would delete GAMMA",
                                 "zelvane: would delete beta"}));
  const std::string dry = t.out;
  EXPECT_EQ(t.Run({"--delete", "beta", "GAMMA"}), kCommandDone);
  EXPECT_EQ(t.out, dry);
  EXPECT_EQ(Split(dry).size(), 9u);
  EXPECT_EQ(Split(t.err),
            (Lines{"zelvane: deleted BETA", "zelvane: deleted GAMMA", "zelvane: deleted beta"}));
}

// The area is gone once the new areas file is in place; what is kept of its
// base is said after that, as it happens.
TEST(CommandDelete, SaysEachAreaDeletedBeforeTheFilesItKeeps) {
  for (bool dry : {true, false}) {
    SCOPED_TRACE(dry ? "dry run" : "real run");
    CommandNode t;
    t.Areas({"EchoArea OLD.NAME echo\\shared", "EchoArea NEW.NAME echo\\SHARED"}, {"shared"});
    Lines args = {"--delete", "old.name"};
    if (dry) args.push_back("--dry-run");
    EXPECT_EQ(t.Run(args), kCommandDone);
    EXPECT_EQ(t.out, "");
    // A dry run keeps nothing itself: it says what the run would keep.
    const auto kept = [dry](const char* file) {
      return std::string(dry ? "zelvane: would keep " : "zelvane: kept ")
          .append(file)
          .append(": still used by NEW.NAME");
    };
    EXPECT_EQ(
        Split(t.err),
        (Lines{dry ? "zelvane: would delete OLD.NAME" : "zelvane: deleted OLD.NAME",
               kept("echo\\shared.sqd"), kept("echo\\shared.sqi"), kept("echo\\shared.sql")}));
    EXPECT_TRUE(t.node.Has("echo/shared.sqd"));
  }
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
  for (bool on_screen : {true, false}) {
    SCOPED_TRACE(on_screen ? "on the screen" : "by the command");
    CommandNode t;
    t.node.Put("zelvane.ctl", CrLf({"Squish AREAS.sql", "Echo echo"}));
    t.node.Put("AREAS.sql", CrLf({"EchoArea AREAS AREAS", kept[0]}));
    t.node.Put("AREAS.sqd", "");
    if (on_screen) {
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
    const char* path_part;
    const char* message;
    bool new_areas;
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
      {{"--delete", "GAMMA"}, FileOp::kSync, 1, "bak", "cannot write AREAS.bak", false},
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
      {{"--erase-dead"}, FileOp::kOpen, 1, "zelvane.ctl", "cannot open zelvane.ctl", false},
      {{"--erase-dead"}, FileOp::kList, 1, "echo", "cannot read folder echo", false},
      {{"--erase-dead"}, FileOp::kOpen, 1, "AREAS.BBS", "cannot open AREAS.BBS", false},
      {{"--erase-dead"}, FileOp::kRead, 2, "AREAS.BBS", "cannot read AREAS.BBS", false},
      {{"--erase-dead", "--min-age", "0"}, FileOp::kErase, 1, "orphan", "cannot erase ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.message);
    CommandNode t;
    t.Areas(kAreas, kBases);
    const std::string original = t.node.Get("AREAS.BBS");
    t.node.faults.FailOn(c.op, c.nth, c.path_part);
    EXPECT_EQ(t.Run(c.args), kCommandFileFailed);
    // Once the new areas file is in place, the areas it lost are said first.
    std::string err = t.err;
    const std::string deleted = "zelvane: deleted GAMMA\n";
    if (c.new_areas) {
      EXPECT_EQ(err.rfind(deleted, 0), 0u) << err;
      err.erase(0, deleted.size());
    }
    EXPECT_EQ(err.rfind(std::string("zelvane: ") + c.message, 0), 0u) << t.err;
    EXPECT_EQ(Split(err).size(), 1u) << t.err;
    // A failure the fault plan made has no reason from the system.
    EXPECT_EQ(err.find(": ", 9), std::string::npos) << t.err;
    std::string expected = original;
    if (c.new_areas) expected.erase(expected.find(gone), gone.size() + 2);
    EXPECT_EQ(t.node.Get("AREAS.BBS"), expected);
    // The temporary file stays only when it could not be put in place.
    EXPECT_EQ(t.node.Has("AREAS.tmp"),
              c.op == FileOp::kRename && std::string(c.path_part) == "AREAS.BBS");
    // The bases go only after the new areas file is in place.
    EXPECT_EQ(t.node.Has("echo/gamma.sqd"), !c.new_areas);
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
    const char* path_part;
    int nth;
    const char* message;
  };
  const std::string reason = ": Input/output error";
  // Seven entries, "." and ".." and the end: ten reads a listing.
  const Case cases[] = {
      {{"--dead"}, "echo\\", 4, "zelvane: cannot read folder echo"},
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
    t.node.faults.FailOn(FileOp::kListEntry, c.nth, c.path_part, EIO);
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
  // The one listing of the first search serves every search: a read that a
  // third listing would have made never comes.
  CommandNode t;
  t.Areas({"EchoArea KEEP echo\\keep"}, {"keep"});
  t.node.Put("echo/dead.sqd", "");
  t.node.faults.FailOn(FileOp::kListEntry, 2 * 10 + 4, "echo\\", EIO);
  EXPECT_EQ(t.Run({"--dead"}), kCommandDone);
  EXPECT_EQ(t.err, "");
  EXPECT_EQ(t.out, (t.node.dir / "echo/dead.sqd") + "\n");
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
      {{"Squish x\x1b]0;PWNED\x07.cfg"},
       {"--list"},
       "zelvane: cannot open x?]0;PWNED?.cfg: No such file or directory\n"},
      {{"Squish AREAS.BBS", "Echo e\x1b[2Jcho"},
       {"--dead"},
       "zelvane: cannot read folder e?[2Jcho: No such file or directory\n"},
      {{"Squish AREAS.BBS"},
       {"--delete", "ALPHA", "NO\x1b[2J\x7f"},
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
  for (const Lines& args :
       {Lines{"--dead"}, Lines{"--erase-dead"}, Lines{"--erase-dead", "--dry-run"}}) {
    SCOPED_TRACE(args.back());
    CommandNode t;
    t.Areas(kAreas, kBases);
    t.node.Put("zelvane.ctl", CrLf({"Squish AREAS.BBS"}));
    EXPECT_EQ(t.Run(args), kCommandFileFailed);
    EXPECT_EQ(t.err, "zelvane: no Echo folder named (Echo in zelvane.ctl)\n");
    t.node.Put("zelvane.ctl", CrLf({"Squish AREAS.BBS", "Echo MAIL\\GONE"}));
    EXPECT_EQ(t.Run(args), kCommandFileFailed);
    EXPECT_EQ(t.err, "zelvane: cannot read folder MAIL\\GONE: No such file or directory\n");
    EXPECT_EQ(t.out, "");
  }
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

// Another program changes the areas file between each read of the rewrite
// and its replace: the run gives up, changing nothing, and says why.
class ChangesAreasFile : public FaultPlan {
 public:
  explicit ChangesAreasFile(std::string path) : path_(std::move(path)) {}
  bool Fails(FileOp op, std::string_view dos_path) override {
    if (op == FileOp::kStat && dos_path == "AREAS.BBS") {
      WriteFile(path_, ReadFile(path_) + "; changed\r\n");
    }
    return false;
  }

 private:
  std::string path_;
};

TEST(CommandDelete, AnAreasFileThatKeepsChangingIsLeftAsItIs) {
  CommandNode t;
  t.Areas(kAreas, kBases);
  ChangesAreasFile plan(t.node.dir / "AREAS.BBS");
  Files files(t.node.dir.path(), "/", &plan);
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(RunCommand({"--delete", "GAMMA"}, files, t.node.heap, out, err), kCommandFileFailed);
  EXPECT_EQ(err.str(),
            "zelvane: AREAS.BBS kept changing while it was rewritten; nothing changed\n");
  EXPECT_EQ(out.str(), "");
  EXPECT_NE(t.node.Get("AREAS.BBS").find("EchoArea GAMMA"), std::string::npos);
  EXPECT_TRUE(t.node.Has("echo/gamma.sqd"));
  EXPECT_FALSE(t.node.Has("AREAS.tmp"));
}

// What stands at a backup's name and is no file to replace: the message
// names the file that failed, the older generation too, and the reason.
TEST(CommandDelete, ABackupThatCannotBeMadeIsSaidWithItsReason) {
  struct Case {
    const char* what;
    Lines ctl;
    std::function<void(Node&)> shape;
    std::string err;
  };
  const Case cases[] = {
      {"a link at the bak name",
       {"Squish AREAS.BBS", "Echo echo"},
       [](Node& n) { ASSERT_EQ(::symlink("elsewhere", (n.dir / "AREAS.bak").c_str()), 0); },
       "cannot create AREAS.bak: Too many levels of symbolic links"},
      {"a folder at the bak name",
       {"Squish AREAS.BBS", "Echo echo"},
       [](Node& n) { MakeDir(n.dir / "AREAS.bak"); },
       "cannot create AREAS.bak: Is a directory"},
      {"a folder at an older backup's name",
       {"Squish AREAS.BBS", "Echo echo", "Backups 3"},
       [](Node& n) {
         n.Put("AREAS.bak", "older");
         n.Put("AREAS.ba1", "oldest");
         MakeDir(n.dir / "AREAS.ba2");
       },
       "cannot write AREAS.ba2: Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CommandNode t;
    t.node.Put("zelvane.ctl", CrLf(c.ctl));
    t.Areas(kAreas, kBases);
    c.shape(t.node);
    EXPECT_EQ(t.Run({"--delete", "GAMMA"}), kCommandFileFailed);
    EXPECT_EQ(t.err, "zelvane: " + c.err + "\n");
    EXPECT_EQ(t.node.Get("AREAS.BBS"), CrLf(kAreas));
    EXPECT_TRUE(t.node.Has("echo/gamma.sqd"));
  }
}

// Standard output on a full disk: the reason is said, and whether the
// change was made all the same.
TEST(CommandFailures, OutputThatCannotBeWrittenIsSaidWithItsReason) {
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (full < 0) GTEST_SKIP() << "no /dev/full";
  struct Case {
    Lines args;
    std::string err;
  };
  const Case cases[] = {
      {{"--list"}, "zelvane: cannot write the standard output: No space left on device\n"},
      {{"--delete", "GAMMA", "--dry-run"},
       "zelvane: would delete GAMMA\n"
       "zelvane: cannot write the standard output: No space left on device\n"},
      {{"--delete", "GAMMA"},
       "zelvane: deleted GAMMA\n"
       "zelvane: the change was made, but the standard output could not be written: No space "
       "left on device\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    CommandNode t;
    t.Areas(kAreas, kBases);
    DescriptorBuffer buffer(full);
    std::ostream out(&buffer);
    std::ostringstream err;
    EXPECT_EQ(RunCommand(c.args, t.node.files, t.node.heap, out, err, "",
                         [&buffer] { return buffer.error(); }),
              kCommandFileFailed);
    EXPECT_EQ(err.str(), c.err);
    EXPECT_EQ(t.node.Has("echo/gamma.sqd"), c.args.back() != "GAMMA");
  }
  ::close(full);
}

}  // namespace
}  // namespace zelvane
