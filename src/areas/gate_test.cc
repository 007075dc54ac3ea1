// The rules every change on disk keeps, through whole runs on the screen and
// by --delete: a base another area names stays, two runs never change one
// areas file at once, what a failed replace left is kept, the bases go only
// with their lines, and a file changed under the rewrite keeps the change.
#include "areas/gate.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "areas/areas_file.h"
#include "areas/loader.h"
#include "run/area_list.h"
#include "run/limits.h"
#include "testing/areas_testing.h"
#include "testing/fixture.h"
#include "testing/held_lock.h"

namespace zelvane {
namespace {

using Lines = std::vector<std::string>;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A node with OLD.NAME (list row 2) and NEW.NAME, and the bases of both.
struct SharedNode {
  explicit SharedNode(const std::string& new_path) {
    node.Put("zelvane.ctl", CrLf({"Squish areas.cfg", "Echo echo"}));
    MakeDir(node.dir / "echo");
    node.Put("areas.cfg", CrLf({"EchoArea NEW.NAME " + new_path, "EchoArea OLD.NAME echo/shared",
                                "EchoArea ZED echo/zed"}));
    for (const char* ext : {"sqd", "sqi"}) {
      node.Put(std::string("echo/shared.") + ext, "live");
      node.Put(std::string("echo/zed.") + ext, "zed");
    }
  }
  Node node;
};

// Ways a second area's base reaches the same files.
const char* const kSecondNames[] = {"echo/SHARED", "echo\\shared", "./echo/shared", "link/shared"};

TEST(SharedBase, AFileAnotherAreaStillNamesIsKept) {
  for (const char* second : kSecondNames) {
    for (bool screen : {false, true}) {
      SCOPED_TRACE(std::string(second) + (screen ? " on the screen" : " by --delete"));
      SharedNode t(second);
      ASSERT_EQ(::symlink("echo", (t.node.dir / "link").c_str()), 0);
      std::string out;
      std::string err;
      if (screen) {
        TypeDeleteArea(t.node.console, 2);
        ASSERT_EQ(t.node.Run(), 0);
        err = t.node.console.transcript();
      } else {
        ASSERT_EQ(t.node.Command({"--delete", "old.name"}, &out, &err), 0);
        EXPECT_EQ(out, "");
      }
      EXPECT_TRUE(Has(err, "kept echo/shared.sqd: still used by NEW.NAME\n")) << err;
      EXPECT_TRUE(Has(err, "kept echo/shared.sqi: still used by NEW.NAME\n")) << err;
      EXPECT_EQ(t.node.Get("echo/shared.sqd"), "live");
      EXPECT_EQ(t.node.Get("echo/shared.sqi"), "live");
      EXPECT_FALSE(Has(t.node.Get("areas.cfg"), "OLD.NAME"));
      if (screen) {
        // After the rewrite's lines, before the end.
        EXPECT_LT(err.find("Renaming areas.tmp to areas.cfg... Done.\n"), err.find("kept "));
        EXPECT_TRUE(Has(err, "All OK. Bye."));
      }
    }
  }
}

TEST(SharedBase, AHardLinkToAKeptAreasFileIsKeptAndTheRestGoes) {
  SharedNode t("echo/other");
  ASSERT_EQ(
      ::link((t.node.dir / "echo/shared.sqd").c_str(), (t.node.dir / "echo/other.sqd").c_str()), 0);
  std::string out;
  std::string err;
  ASSERT_EQ(t.node.Command({"--delete", "OLD.NAME"}, &out, &err), 0);
  EXPECT_EQ(err,
            "zelvane: deleted OLD.NAME\n"
            "zelvane: kept echo/shared.sqd: still used by NEW.NAME\n");
  EXPECT_EQ(out, t.node.dir / "echo/shared.sqi\n");
  EXPECT_TRUE(t.node.Has("echo/shared.sqd"));
  EXPECT_FALSE(t.node.Has("echo/shared.sqi"));
}

// The run's own files are found when the first file of a deleted base is,
// whichever extension that is: a second name of one is never erased.
TEST(SharedBase, ABaseFileThatIsARunsOwnFileStays) {
  for (const char* own_ext : {"sqd", "sqi"}) {
    SCOPED_TRACE(own_ext);
    SharedNode t("echo/other");
    const std::string own = t.node.dir / ("echo/shared." + std::string(own_ext));
    const std::string other =
        t.node.dir / (own_ext == std::string("sqd") ? "echo/shared.sqi" : "echo/shared.sqd");
    ASSERT_EQ(::unlink(own.c_str()), 0);
    ASSERT_EQ(::link((t.node.dir / "zelvane.ctl").c_str(), own.c_str()), 0);
    std::string out;
    std::string err;
    ASSERT_EQ(t.node.Command({"--delete", "OLD.NAME"}, &out, &err), 0);
    EXPECT_EQ(out, other + "\n");
    EXPECT_EQ(::access(own.c_str(), F_OK), 0);
    EXPECT_NE(::access(other.c_str(), F_OK), 0);
    EXPECT_TRUE(Has(t.node.Get("zelvane.ctl"), "Squish areas.cfg"));
  }
}

TEST(SharedBase, ADryRunSaysTheSame) {
  SharedNode t("echo/SHARED");
  std::string out;
  std::string err;
  ASSERT_EQ(t.node.Command({"--delete", "OLD.NAME", "--dry-run"}, &out, &err), 0);
  EXPECT_EQ(out, "");
  EXPECT_TRUE(Has(err, "zelvane: would keep echo/shared.sqd: still used by NEW.NAME")) << err;
  EXPECT_FALSE(Has(err, "zelvane: kept ")) << err;
  EXPECT_TRUE(Has(t.node.Get("areas.cfg"), "OLD.NAME"));
}

// The three ways a deletion runs: on the screen (the area on list row
// `row`), by --delete, and by --delete --dry-run. Returns the status (the
// screen's exit code) and what was said.
enum class Way { kScreen, kDelete, kDryRun };
const Way kWays[] = {Way::kScreen, Way::kDelete, Way::kDryRun};

const char* WayName(Way way) {
  return way == Way::kScreen ? "on the screen" : way == Way::kDelete ? "by --delete" : "dry run";
}

// A node whose areas file holds `areas`, with the base echo/shared on disk
// and a folder "locked" a case may close.
void PutSharedNode(Node& node, const Lines& areas) {
  node.Put("zelvane.ctl", CrLf({"Squish areas.cfg", "Echo echo"}));
  MakeDir(node.dir / "echo");
  MakeDir(node.dir / "locked");
  node.Put("areas.cfg", CrLf(areas));
  node.Put("echo/shared.sqd", "d");
  node.Put("echo/shared.sqi", "i");
}

int Delete(Node& node, Way way, const std::string& tag, int row, std::string* said) {
  if (way == Way::kScreen) {
    TypeDeleteArea(node.console, row);
    const int code = node.Run();
    *said = node.console.transcript();
    return code;
  }
  std::string out;
  Lines args = {"--delete", tag};
  if (way == Way::kDryRun) args.push_back("--dry-run");
  return node.Command(args, &out, said);
}

// A line of any kind that stays keeps the base its path field names, by the
// line's second word, whatever its first word, its case or its indent; a
// line with no path field keeps nothing.
TEST(SharedBase, ALineOfAnyKindKeepsTheBaseItNames) {
  struct Case {
    const char* line;
    bool keeps;
  };
  const Case cases[] = {
      {"BadArea BAD_MSGS echo/shared -$", true}, {"NetArea BAD_MSGS echo/shared", true},
      {"DupeArea BAD_MSGS echo/shared", true},   {"LocalArea BAD_MSGS echo/shared", true},
      {" echoarea BAD_MSGS echo/shared", true},  {"\tbadarea\tBAD_MSGS\techo\\SHARED -$", true},
      {"EchoArea BAD_MSGS echo/shared", true},   {"BadArea BAD_MSGS", false},
  };
  for (const Case& c : cases) {
    for (Way way : kWays) {
      SCOPED_TRACE(std::string(c.line) + " " + WayName(way));
      Node node;
      node.Put("zelvane.ctl", CrLf({"Squish areas.cfg", "Echo echo"}));
      MakeDir(node.dir / "echo");
      const Lines areas = {c.line, "EchoArea ECHO.BAD echo/shared -$"};
      node.Put("areas.cfg", CrLf(areas));
      node.Put("echo/shared.sqd", "d");
      node.Put("echo/shared.sqi", "i");
      // Listed in tag order: a second EchoArea comes first.
      const int row = std::string(c.line).rfind("EchoArea", 0) == 0 ? 2 : 1;
      std::string said;
      ASSERT_EQ(Delete(node, way, "ECHO.BAD", row, &said), 0) << said;
      const char* const keep = way == Way::kScreen   ? "kept "
                               : way == Way::kDelete ? "zelvane: kept "
                                                     : "zelvane: would keep ";
      for (const char* ext : {"sqd", "sqi"}) {
        const std::string file = std::string("echo/shared.") + ext;
        EXPECT_EQ(node.Has(file), c.keeps || way == Way::kDryRun) << file;
        const std::string line =
            std::string(keep).append(file).append(": still used by BAD_MSGS\n");
        EXPECT_EQ(Has(said, line), c.keeps) << said;
      }
      EXPECT_EQ(node.Get("areas.cfg"), CrLf(way == Way::kDryRun ? areas : Lines{c.line}));
    }
  }
}

// G.SHARED names F.SHARED's base by another path. When that path cannot be
// looked up (a failed look, a folder on it not searchable), --delete changes
// nothing (status 3, dry run too); the screen, its rewrite done already,
// keeps the files and says each. A path that simply leads nowhere keeps
// nothing.
TEST(SharedBase, AKeptLineThatCannotBeLookedUpKeepsWhatItMayName) {
  struct Case {
    const char* name;
    const char* g_path;
    std::function<void(Node&)> set;
    std::string reason;  // empty: nothing is kept
    bool as_root;        // else it holds only for a user whom modes bind
  };
  const auto fail_looks = [](Node& n) {
    for (int i = 0; i < 6; ++i) n.faults.FailOn(FileOp::kStat, 1, "locked", EIO);
  };
  const auto lock = [](Node& n) { ASSERT_EQ(::chmod((n.dir / "locked").c_str(), 0), 0); };
  const Case cases[] = {
      {"a failed look", "locked/../echo/shared", fail_looks, ": Input/output error", true},
      {"a folder not searchable", "locked/../echo/shared", lock, ": Permission denied", false},
      {"no such folder", "nowhere/shared", [](Node&) {}, "", true},
      {"a file on the way", "areas.cfg/shared", [](Node&) {}, "", true},
  };
  for (const Case& c : cases) {
    if (!c.as_root && ::geteuid() == 0) continue;
    for (Way way : kWays) {
      SCOPED_TRACE(std::string(c.name) + " " + WayName(way));
      Node node;
      const Lines areas = {"EchoArea F.SHARED echo/shared",
                           std::string("EchoArea G.SHARED ") + c.g_path};
      PutSharedNode(node, areas);
      c.set(node);
      std::string said;
      const int status = Delete(node, way, "F.SHARED", 1, &said);
      ::chmod((node.dir / "locked").c_str(), 0755);
      const bool keeps = !c.reason.empty();
      const std::string failure =
          "cannot look up " + std::string(c.g_path) + " of G.SHARED" + c.reason;
      if (way == Way::kScreen) {
        EXPECT_EQ(status, 0);
        EXPECT_EQ(node.Get("areas.cfg"), CrLf({areas[1]}));
        for (const char* file : {"echo/shared.sqd", "echo/shared.sqi"}) {
          EXPECT_EQ(node.Has(file), keeps) << file;
          EXPECT_EQ(Has(said, "kept " + std::string(file) + ": " + failure + "\n"), keeps) << said;
        }
        continue;
      }
      EXPECT_EQ(status, keeps ? 3 : 0) << said;
      if (keeps) {
        EXPECT_EQ(said, "zelvane: " + failure + "\n");
        EXPECT_EQ(node.Get("areas.cfg"), CrLf(areas));
        EXPECT_FALSE(node.Has("areas.bak"));
      }
      EXPECT_EQ(node.Has("echo/shared.sqd"), keeps || way == Way::kDryRun);
      EXPECT_EQ(node.Has("echo/shared.sqi"), keeps || way == Way::kDryRun);
    }
  }
}

// A file of the deleted area's own base that cannot be looked up (a failed
// look, a folder on its path not searchable) may be there: --delete changes
// nothing (status 3, dry run too); the screen, its rewrite done already,
// keeps that file and says it, and erases the others.
TEST(DeletedBase, AFileThatCannotBeLookedUpStays) {
  struct Case {
    const char* name;
    const char* path;
    std::function<void(Node&)> set;
    std::string reason;
    bool both;     // every file of the base cannot be looked up, else the .sqd only
    bool as_root;  // else it holds only for a user whom modes bind
  };
  const Case cases[] = {
      {"a failed look", "echo/shared",
       [](Node& n) { n.faults.FailOn(FileOp::kStat, 1, "shared.sqd", EIO); },
       ": Input/output error", false, true},
      {"a folder not searchable", "locked/../echo/shared",
       [](Node& n) { ASSERT_EQ(::chmod((n.dir / "locked").c_str(), 0), 0); }, ": Permission denied",
       true, false},
  };
  for (const Case& c : cases) {
    if (!c.as_root && ::geteuid() == 0) continue;
    for (Way way : kWays) {
      SCOPED_TRACE(std::string(c.name) + " " + WayName(way));
      Node node;
      const Lines areas = {std::string("EchoArea F.SHARED ") + c.path, "EchoArea G echo/g"};
      PutSharedNode(node, areas);
      c.set(node);
      std::string said;
      const int status = Delete(node, way, "F.SHARED", 1, &said);
      ::chmod((node.dir / "locked").c_str(), 0755);
      const std::string sqd = std::string(c.path) + ".sqd";
      const std::string failure = "cannot look up " + sqd + c.reason;
      if (way == Way::kScreen) {
        EXPECT_EQ(status, 0);
        EXPECT_EQ(node.Get("areas.cfg"), CrLf({areas[1]}));
        EXPECT_TRUE(node.Has("echo/shared.sqd"));
        const std::string kept_line = std::string("kept ").append(sqd).append(": ").append(failure);
        EXPECT_TRUE(Has(said, kept_line + '\n')) << said;
        EXPECT_EQ(node.Has("echo/shared.sqi"), c.both);
        continue;
      }
      EXPECT_EQ(status, 3) << said;
      EXPECT_EQ(said, "zelvane: " + failure + "\n");
      EXPECT_EQ(node.Get("areas.cfg"), CrLf(areas));
      EXPECT_FALSE(node.Has("areas.bak"));
      EXPECT_TRUE(node.Has("echo/shared.sqd"));
      EXPECT_TRUE(node.Has("echo/shared.sqi"));
    }
  }
}

// A kept line's path that could be looked up at --delete's check and cannot
// at the erase (another process between the two): the new areas file is in
// place, the deleted area's files stay, said, and the status tells that not
// everything asked was done.
TEST(SharedBase, AKeptLineThatCannotBeLookedUpAtTheEraseFailsTheDelete) {
  Node node;
  node.Put("zelvane.ctl", CrLf({"Squish areas.cfg", "Echo echo"}));
  MakeDir(node.dir / "echo");
  node.Put("areas.cfg", CrLf({"EchoArea F echo/f", "EchoArea G echo/g"}));
  node.Put("echo/f.sqd", "d");
  node.Put("echo/f.sqi", "i");
  // The first look at G's base is the check's, the second the erase's.
  node.faults.FailOn(FileOp::kStat, 2, "echo/g.sqd", EIO);
  std::string out;
  std::string err;
  EXPECT_EQ(node.Command({"--delete", "F"}, &out, &err), 3) << err;
  EXPECT_EQ(node.Get("areas.cfg"), CrLf({"EchoArea G echo/g"}));
  EXPECT_EQ(out, "");
  for (const char* file : {"echo/f.sqd", "echo/f.sqi"}) {
    EXPECT_TRUE(node.Has(file)) << file;
    EXPECT_TRUE(Has(err, "zelvane: kept " + std::string(file) +
                             ": cannot look up echo/g of G: Input/output error\n"))
        << err;
  }
}

const Lines kAreas = {"; areas", "EchoArea AAA echo/aaa", "EchoArea BBB echo/bbb"};

Node& PutNode(Node& node) {
  node.Put("zelvane.ctl", CrLf({"Squish areas.cfg", "Echo echo"}));
  node.Put("areas.cfg", CrLf(kAreas));
  MakeDir(node.dir / "echo");
  node.Put("echo/aaa.sqd", "a");
  node.Put("echo/zzz.sqd", "dead");
  node.faults.set_lock_wait_ms(0);
  return node;
}

TEST(TwoRuns, ABusyAreasFileChangesNothing) {
  struct Case {
    const char* name;
    std::function<int(Node&, std::string*)> run;
    int status;
    bool locks;
  };
  const Case cases[] = {
      {"--delete",
       [](Node& n, std::string* err) {
         std::string out;
         return n.Command({"--delete", "AAA"}, &out, err);
       },
       4, true},
      {"the screen",
       [](Node& n, std::string* err) {
         TypeDeleteArea(n.console, 1);
         int code = n.Run({"p"});
         *err = n.console.transcript();
         return code;
       },
       0, true},
      // Nothing that only looks takes the lock.
      {"--list",
       [](Node& n, std::string* err) {
         std::string out;
         return n.Command({"--list"}, &out, err);
       },
       0, false},
      {"--dead",
       [](Node& n, std::string* err) {
         std::string out;
         return n.Command({"--dead"}, &out, err);
       },
       0, false},
      {"--delete --dry-run",
       [](Node& n, std::string* err) {
         std::string out;
         return n.Command({"--delete", "AAA", "--dry-run"}, &out, err);
       },
       0, false},
      {"the screen in debug mode",
       [](Node& n, std::string* err) {
         n.console.Type(" ");
         TypeDeleteArea(n.console, 1);
         int code = n.Run({"d"});
         *err = n.console.transcript();
         return code;
       },
       0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node node;
    PutNode(node);
    HeldLock other(node.dir.path());
    std::string err;
    EXPECT_EQ(c.run(node, &err), c.status);
    EXPECT_EQ(Has(err, "areas.cfg is in use by another run"), c.locks) << err;
    EXPECT_EQ(node.Get("areas.cfg"), CrLf(kAreas));
    EXPECT_TRUE(node.Has("echo/aaa.sqd"));
    EXPECT_TRUE(node.Has("echo/zzz.sqd"));
    EXPECT_FALSE(node.Has("areas.bak"));
    EXPECT_FALSE(node.Has("areas.tmp"));
  }
}

// The lock is on the folder of the file the path reaches, so a run through a
// link to it meets the same lock.
TEST(TwoRuns, ARunThroughALinkMeetsTheSameLock) {
  Node node;
  PutNode(node);
  MakeDir(node.dir / "elsewhere");
  ASSERT_EQ(::rename((node.dir / "areas.cfg").c_str(), (node.dir / "elsewhere/areas.cfg").c_str()),
            0);
  ASSERT_EQ(::symlink("elsewhere/areas.cfg", (node.dir / "areas.cfg").c_str()), 0);
  HeldLock other(node.dir / "elsewhere");
  std::string out;
  std::string err;
  EXPECT_EQ(node.Command({"--delete", "AAA"}, &out, &err), 4);
  EXPECT_EQ(err, "zelvane: areas.cfg is in use by another run\n");
  EXPECT_EQ(node.Get("elsewhere/areas.cfg"), CrLf(kAreas));
}

// The screen holds the lock only while it changes files: a script may delete
// while the operator reads the list.
TEST(TwoRuns, TheListHoldsNoLock) {
  Node node;
  PutNode(node);
  RunState run = AreasState(node, "areas.cfg");
  ASSERT_TRUE(Completes(BackupAreasFile, run));
  EXPECT_TRUE(run.lock.held());
  UnlockAreas(run);
  Files files(node.dir.path());
  FileLock lock;
  EXPECT_EQ(files.Lock("areas.cfg", &lock, 0), LockResult::kLocked);
}

TEST(TwoRuns, AFileSystemThatRefusesLocksGetsAWarning) {
  Node node;
  PutNode(node);
  node.faults.FailOn(FileOp::kLock, 1);
  std::string out;
  std::string err;
  EXPECT_EQ(node.Command({"--delete", "AAA"}, &out, &err), 0);
  EXPECT_EQ(err,
            "zelvane: Warning! Cannot lock areas.cfg. Going on without a lock.\n"
            "zelvane: deleted AAA\n");
  EXPECT_EQ(node.Get("areas.cfg"), CrLf({"; areas", "EchoArea BBB echo/bbb"}));
  EXPECT_FALSE(node.Has("echo/aaa.sqd"));
}

// After Esc the operator's deletions are not thrown away for a busy lock:
// the screen waits as long as the other run holds it, and only Esc gives up.
TEST(TwoRuns, EscOnTheScreenWaitsForTheLock) {
  struct Case {
    const char* name;
    long free_at_ms;  // on the console's clock; never when negative
    // Keys after the list's Esc: typed at once (a key typed before the wait
    // answers nothing), or each after a pause of a second.
    std::string typed_ahead;
    std::string typed_later;
    bool written;
  };
  const Case cases[] = {
      {"the lock let go after 8 s", 8000, "", "", true},
      {"an Esc typed before the wait", 8000, "\x1b", "", true},
      {"Esc while waiting", -1, "", "x\x1b", false},
  };
  const std::string waiting = "areas.cfg is in use by another run; waiting. Esc gives up.\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node node;
    PutNode(node);
    OtherRunConsole console(node.dir.path(), c.free_at_ms);
    TypeDeleteArea(console, 1);
    console.Type(c.typed_ahead);
    for (char key : c.typed_later) {
      console.Pause(1000);
      console.Key(static_cast<uint8_t>(key));
    }
    EXPECT_EQ(node.RunOn(console), 0);
    const std::string& said = console.transcript();
    ASSERT_TRUE(Has(said, waiting)) << said;
    EXPECT_EQ(console.keys_left(), 0u);
    if (c.written) {
      EXPECT_TRUE(Has(said, waiting + "Writing changes to areas.tmp... Done.\n")) << said;
      EXPECT_TRUE(Has(said, "All OK. Bye.\n")) << said;
      EXPECT_GE(console.now_ms(), c.free_at_ms);
      EXPECT_EQ(node.Get("areas.cfg"), CrLf({"; areas", "EchoArea BBB echo/bbb"}));
      EXPECT_FALSE(node.Has("echo/aaa.sqd"));
    } else {
      EXPECT_TRUE(Has(said, waiting + "Nothing was written.\n")) << said;
      EXPECT_FALSE(Has(said, "Writing changes")) << said;
      EXPECT_FALSE(Has(said, "All OK. Bye.")) << said;
      EXPECT_EQ(node.Get("areas.cfg"), CrLf(kAreas));
      EXPECT_EQ(node.Get("echo/aaa.sqd"), "a");
    }
    EXPECT_EQ(node.Get("areas.bak"), CrLf(kAreas));
    EXPECT_FALSE(node.Has("areas.tmp"));
    EXPECT_TRUE(node.Has("echo/zzz.sqd"));
  }
}

// Only a file system that knows no locks lets a run go on without one. A
// folder that is not there is the areas file not found; any other failure to
// open the folder or to lock it ends the run before any change. The same at
// the start and, on the screen, after Esc.
TEST(TwoRuns, ALockThatFailsButForARefusalChangesNothing) {
  enum class LockWay { kCommand, kScreen, kScreenAfterEsc };
  struct Case {
    FileOp op;
    int error;
    // What the screen says after "Error!" ("" for the warning) and --delete.
    std::string screen;
    std::string command;
  };
  const std::string not_found = "Squish CFG file not found (areas.cfg)!";
  const std::string warning = "Warning! Cannot lock areas.cfg: ";
  const Case cases[] = {
      {FileOp::kLockFolder, ENOENT, not_found, "cannot open areas.cfg: No such file or directory"},
      {FileOp::kLockFolder, ENOTDIR, not_found, "cannot open areas.cfg: Not a directory"},
      {FileOp::kLockFolder, EACCES, "Cannot lock areas.cfg: Permission denied",
       "cannot lock areas.cfg: Permission denied"},
      {FileOp::kLockFolder, EIO, "Cannot lock areas.cfg: Input/output error",
       "cannot lock areas.cfg: Input/output error"},
      {FileOp::kLockFolder, ENOSPC, "Cannot lock areas.cfg: No space left on device",
       "cannot lock areas.cfg: No space left on device"},
      {FileOp::kLockFolder, EINTR, "Cannot lock areas.cfg: Interrupted system call",
       "cannot lock areas.cfg: Interrupted system call"},
      {FileOp::kLockFolder, EAGAIN, "Cannot lock areas.cfg: Resource temporarily unavailable",
       "cannot lock areas.cfg: Resource temporarily unavailable"},
      {FileOp::kLock, EIO, "Cannot lock areas.cfg: Input/output error",
       "cannot lock areas.cfg: Input/output error"},
      {FileOp::kLock, ENOMEM, "Cannot lock areas.cfg: Cannot allocate memory",
       "cannot lock areas.cfg: Cannot allocate memory"},
      {FileOp::kLock, EOPNOTSUPP, "", warning + "Operation not supported"},
      {FileOp::kLock, ENOLCK, "", warning + "No locks available"},
      {FileOp::kLock, EINVAL, "", warning + "Invalid argument"},
  };
  for (const Case& c : cases) {
    for (LockWay way : {LockWay::kCommand, LockWay::kScreen, LockWay::kScreenAfterEsc}) {
      SCOPED_TRACE(c.command + (way == LockWay::kCommand  ? " by --delete"
                                : way == LockWay::kScreen ? " at the screen's start"
                                                          : " after Esc"));
      Node node;
      PutNode(node);
      node.faults.FailOn(c.op, way == LockWay::kScreenAfterEsc ? 2 : 1, "", c.error);
      const bool goes_on = c.screen.empty();
      if (way == LockWay::kCommand) {
        std::string out;
        std::string err;
        EXPECT_EQ(node.Command({"--delete", "AAA"}, &out, &err), goes_on ? 0 : 3);
        if (goes_on) {
          EXPECT_EQ(err, "zelvane: " + c.command +
                             ". Going on without a lock.\n"
                             "zelvane: deleted AAA\n");
        } else {
          EXPECT_EQ(err, "zelvane: " + c.command + "\n");
          EXPECT_FALSE(node.Has("areas.bak"));
        }
      } else {
        TypeDeleteArea(node.console, 1);
        EXPECT_EQ(node.Run(), 0);
        const std::string& said = node.console.transcript();
        const std::string progress =
            way == LockWay::kScreen ? "Backuping areas.cfg... " : "Error!\n";
        if (goes_on) {
          EXPECT_TRUE(Has(said, c.command + ". Going on without a lock.\n")) << said;
          EXPECT_TRUE(Has(said, "All OK. Bye.\n")) << said;
        } else {
          EXPECT_TRUE(
              Has(said, progress + (way == LockWay::kScreen ? "Error!\n" : "") + c.screen + "\n"))
              << said;
          EXPECT_FALSE(Has(said, "Warning!")) << said;
          EXPECT_FALSE(Has(said, "All OK. Bye.")) << said;
          EXPECT_EQ(node.Has("areas.bak"), way == LockWay::kScreenAfterEsc);
        }
      }
      if (goes_on) {
        EXPECT_EQ(node.Get("areas.cfg"), CrLf({"; areas", "EchoArea BBB echo/bbb"}));
        EXPECT_FALSE(node.Has("echo/aaa.sqd"));
      } else {
        EXPECT_EQ(node.Get("areas.cfg"), CrLf(kAreas));
        EXPECT_EQ(node.Get("echo/aaa.sqd"), "a");
      }
      EXPECT_FALSE(node.Has("areas.tmp"));
    }
  }
}

// An areas file on a drive letter that is not mapped, or below a name that is
// a file: its folder is not there, and neither is the file. No warning.
TEST(TwoRuns, AnAreasFileWhoseFolderIsNotThereIsNotFound) {
  for (const char* path : {"C:\\SQUISH.CFG", "zelvane.ctl\\areas.cfg"}) {
    SCOPED_TRACE(path);
    Node node;
    PutNode(node);
    node.Put("zelvane.ctl", CrLf({std::string("Squish ") + path, "Echo echo"}));
    EXPECT_EQ(node.Run(), 0);
    const std::string& said = node.console.transcript();
    EXPECT_TRUE(Has(said, std::string("Backuping ") + path + "... Error!\n" +
                              "Squish CFG file not found (" + path + ")!\n"))
        << said;
    EXPECT_FALSE(Has(said, "Warning!")) << said;
    std::string out;
    std::string err;
    EXPECT_EQ(node.Command({"--delete", "AAA"}, &out, &err), 3);
    EXPECT_TRUE(Has(err, std::string("zelvane: cannot open ") + path + ": ")) << err;
    EXPECT_FALSE(Has(err, "Warning!")) << err;
    EXPECT_EQ(node.Get("areas.cfg"), CrLf(kAreas));
  }
}

// A temporary file found under the lock is what a failed replace left on
// purpose: it is moved aside and said, never erased nor written over.
TEST(TwoRuns, AnOldTemporaryFileIsMovedAside) {
  Node node;
  PutNode(node);
  node.Put("areas.tmp", "made by hand");
  std::string out;
  std::string err;
  EXPECT_EQ(node.Command({"--delete", "AAA"}, &out, &err), 0);
  EXPECT_TRUE(Has(err, "zelvane: kept areas.tmp as areas.tmp.")) << err;
  EXPECT_TRUE(Has(err, ": left by an earlier run\n")) << err;
  const size_t at = err.find(" as ") + 4;
  EXPECT_EQ(node.Get(err.substr(at, err.find(':', at) - at)), "made by hand");
  EXPECT_FALSE(node.Has("areas.tmp"));
  EXPECT_EQ(node.Get("areas.cfg"), CrLf({"; areas", "EchoArea BBB echo/bbb"}));
}

// The bases go only once the areas file no longer names their area.
TEST(DeletionOnTheScreen, AFailedRewriteErasesNothing) {
  struct Case {
    FileOp op;
    const char* path_part;
    std::string said;
  };
  const Case cases[] = {
      {FileOp::kRename, "areas.cfg",
       "Cannot rename temporary file to areas.cfg! Make this manually.\n"},
      {FileOp::kCreate, "areas.tmp",
       "Error writing temporary file! Press any key to abort program.\n"},
      {FileOp::kWrite, "areas.tmp",
       "Error writing temporary file! Press any key to abort program.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    Node node;
    PutNode(node);
    node.faults.FailOn(c.op, 1, c.path_part);
    TypeDeleteArea(node.console, 1);
    node.console.Type("x");
    EXPECT_EQ(node.Run(), 0);
    const std::string& said = node.console.transcript();
    EXPECT_TRUE(Has(said, c.said + "The deleted areas' message bases were not erased.\n")) << said;
    EXPECT_EQ(node.Get("areas.cfg"), CrLf(kAreas));
    EXPECT_EQ(node.Get("echo/aaa.sqd"), "a");
  }
}

// The screen passes over a file it cannot erase, but says it, once, after
// the rewrite's lines or in the purge; a file that is not there is not said.
TEST(DeletionOnTheScreen, SaysEachFileItCouldNotErase) {
  struct Case {
    const char* name;
    Lines args;
    const char* failing;
    std::string after;  // the line said before it
    std::string said;
  };
  const Case cases[] = {
      {"the deleted area's base",
       {},
       "aaa.sqd",
       "Renaming areas.tmp to areas.cfg... Done.\n",
       "Cannot erase echo/aaa.sqd: Operation not permitted\n"},
      {"the purge",
       {"p"},
       "zzz.sqd",
       "Esc button.\n",
       "Cannot erase echo\\zzz.sqd: Operation not permitted\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node node;
    PutNode(node);
    node.Put("echo/zzz.sqi", "dead");
    node.faults.FailOn(FileOp::kErase, 1, c.failing, EPERM);
    TypeDeleteArea(node.console, 1);
    node.console.Type("xx");
    EXPECT_EQ(node.Run(c.args), 0);
    const std::string& said = node.console.transcript();
    EXPECT_TRUE(Has(said, c.said)) << said;
    EXPECT_LT(said.find(c.after), said.find(c.said)) << said;
    // Said once, and only for the file that stays.
    EXPECT_EQ(said.find("Cannot erase"), said.rfind("Cannot erase")) << said;
    EXPECT_TRUE(node.Has(std::string("echo/") + c.failing));
    if (!c.args.empty()) {
      EXPECT_FALSE(node.Has("echo/zzz.sqi"));
    }
    EXPECT_EQ(node.Get("areas.cfg"), CrLf({"; areas", "EchoArea BBB echo/bbb"}));
  }
}

// Another program changes the areas file between the rewrite's read and its
// replace, once or every time.
class ChangesAreasFile : public FaultPlan {
 public:
  ChangesAreasFile(std::string path, int times) : path_(std::move(path)), times_(times) {}
  bool Fails(FileOp op, std::string_view dos_path) override {
    if (op == FileOp::kStat && dos_path == "areas.cfg" && times_-- > 0) {
      std::string text = ReadFile(path_);
      WriteFile(path_, text + "EchoArea NEW" + std::to_string(++added_) + " echo/new\r\n");
    }
    return false;
  }

 private:
  std::string path_;
  int times_;
  int added_ = 0;
};

TEST(ChangedUnderTheRewrite, TheChangeIsKeptOrNothingChanges) {
  for (int times : {1, 2, 3}) {
    SCOPED_TRACE(std::to_string(times) + " changes");
    Node node;
    PutNode(node);
    ChangesAreasFile plan(node.dir / "areas.cfg", times);
    Files files(node.dir.path(), "/", &plan);
    RunState run(node.console, files, node.heap);
    UseDefaultSettings(run, "areas.cfg");
    ASSERT_TRUE(Completes(LoadAreas, run));
    run.area_list[0].marked = true;
    RemoveMarkedAreas(run, run.AreaCount());
    const bool replaced = Completes(RewriteAreasFile, run);
    EXPECT_EQ(replaced, times < 3);
    Lines added;
    for (int i = 1; i <= times; ++i) {
      added.push_back("EchoArea NEW" + std::to_string(i) + " echo/new");
    }
    // Changed every time, the run gives up and changes nothing of its own.
    Lines expected = replaced ? Lines{"; areas", "EchoArea BBB echo/bbb"} : kAreas;
    expected.insert(expected.end(), added.begin(), added.end());
    EXPECT_EQ(node.Get("areas.cfg"), CrLf(expected));
    EXPECT_EQ(node.Has("echo/aaa.sqd"), !replaced);
    EXPECT_EQ(Has(node.console.transcript(),
                  "areas.cfg kept changing while it was rewritten; nothing changed.\n"),
              !replaced);
    EXPECT_FALSE(node.Has("areas.tmp"));
  }
}

// A file saved by several editors over the years: mostly LF, a few CR LF, a
// lone CR, no last line end, a byte-order mark. A deletion takes one line
// with its own line end and leaves every other byte.
TEST(ByteForByte, ADeletionTakesOnlyItsLine) {
  const std::string bom = "\xEF\xBB\xBF";
  struct Case {
    const char* name;
    std::string before;
    std::string after;
  };
  const Case cases[] = {
      {"mixed line ends",
       "; areas\nEchoArea AAA echo/aaa\r\nEchoArea BBB echo/bbb\n; dos\r\n; mac\rEchoArea CCC "
       "echo/ccc",
       "; areas\nEchoArea BBB echo/bbb\n; dos\r\n; mac\rEchoArea CCC echo/ccc"},
      {"a byte-order mark before the deleted line",
       bom + "EchoArea AAA echo/aaa\r\nEchoArea BBB echo/bbb\r\n",
       bom + "EchoArea BBB echo/bbb\r\n"},
      {"the deleted line last, without a line end", "EchoArea BBB echo/bbb\nEchoArea AAA echo/aaa",
       "EchoArea BBB echo/bbb\n"},
      {"a character 26 before it", "\x1a; junk\nEchoArea AAA echo/aaa\n\x1a", "\x1a; junk\n\x1a"},
  };
  for (const Case& c : cases) {
    for (bool screen : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (screen ? " on the screen" : " by --delete"));
      Node node;
      PutNode(node);
      node.Put("areas.cfg", c.before);
      if (screen) {
        TypeDeleteArea(node.console, 1);
        ASSERT_EQ(node.Run(), 0);
      } else {
        std::string out;
        std::string err;
        ASSERT_EQ(node.Command({"--delete", "AAA"}, &out, &err), 0) << err;
      }
      EXPECT_EQ(node.Get("areas.cfg"), c.after);
      EXPECT_EQ(node.Get("areas.bak"), c.before);
      EXPECT_FALSE(node.Has("echo/aaa.sqd"));
    }
  }
}

}  // namespace
}  // namespace zelvane
