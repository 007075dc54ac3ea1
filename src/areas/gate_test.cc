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

#include <functional>
#include <string>
#include <vector>

#include "areas/areas_file.h"
#include "areas/areas_testing.h"
#include "areas/loader.h"
#include "run/area_list.h"
#include "run/limits.h"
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
const char* const kSecondNames[] = {"echo/SHARED", "echo\\shared", "./echo/shared",
                                    "link/shared"};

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
  ASSERT_EQ(::link((t.node.dir / "echo/shared.sqd").c_str(),
                   (t.node.dir / "echo/other.sqd").c_str()),
            0);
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
    const std::string other = t.node.dir / (own_ext == std::string("sqd") ? "echo/shared.sqi"
                                                                           : "echo/shared.sqd");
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
  EXPECT_TRUE(Has(err, "kept echo/shared.sqd: still used by NEW.NAME")) << err;
  EXPECT_TRUE(Has(t.node.Get("areas.cfg"), "OLD.NAME"));
}

const Lines kAreas = {"; areas", "EchoArea AAA echo/aaa", "EchoArea BBB echo/bbb"};

Node& PutNode(Node& node) {
  node.Put("zelvane.ctl", CrLf({"Squish areas.cfg", "Echo echo"}));
  node.Put("areas.cfg", CrLf(kAreas));
  MakeDir(node.dir / "echo");
  node.Put("echo/aaa.sqd", "a");
  node.Put("echo/zzz.sqd", "dead");
  node.files.set_lock_wait_ms(0);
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
      {"--delete", [](Node& n, std::string* err) {
         std::string out;
         return n.Command({"--delete", "AAA"}, &out, err);
       }, 4, true},
      {"the screen", [](Node& n, std::string* err) {
         TypeDeleteArea(n.console, 1);
         int code = n.Run({"p"});
         *err = n.console.transcript();
         return code;
       }, 0, true},
      // Nothing that only looks takes the lock.
      {"--list", [](Node& n, std::string* err) {
         std::string out;
         return n.Command({"--list"}, &out, err);
       }, 0, false},
      {"--dead", [](Node& n, std::string* err) {
         std::string out;
         return n.Command({"--dead"}, &out, err);
       }, 0, false},
      {"--delete --dry-run", [](Node& n, std::string* err) {
         std::string out;
         return n.Command({"--delete", "AAA", "--dry-run"}, &out, err);
       }, 0, false},
      {"the screen in debug mode", [](Node& n, std::string* err) {
         n.console.Type(" ");
         TypeDeleteArea(n.console, 1);
         int code = n.Run({"d"});
         *err = n.console.transcript();
         return code;
       }, 0, false},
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
  files.set_lock_wait_ms(0);
  FileLock lock;
  EXPECT_EQ(files.Lock("areas.cfg", &lock), LockResult::kLocked);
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

// The backup is as private as the areas file.
TEST(Backup, TakesTheAreasFilesModeAndOwner) {
  for (mode_t mode : {0600, 0640, 0644}) {
    SCOPED_TRACE(mode);
    Node node;
    PutNode(node);
    node.Put("areas.bak", "old");
    ASSERT_EQ(::chmod((node.dir / "areas.bak").c_str(), 0666), 0);
    ASSERT_EQ(::chmod((node.dir / "areas.cfg").c_str(), mode), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
      ASSERT_EQ(::chown((node.dir / "areas.cfg").c_str(), 4321, 4321), 0);
    }
    RunState run = AreasState(node, "areas.cfg");
    ASSERT_TRUE(Completes(BackupAreasFile, run));
    struct stat st {};
    ASSERT_EQ(::stat((node.dir / "areas.bak").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
    if (root) {
      EXPECT_EQ(st.st_uid, 4321u);
      EXPECT_EQ(st.st_gid, 4321u);
    }
    EXPECT_EQ(node.Get("areas.bak"), CrLf(kAreas));
  }
}

// With Backups 3 the newest is bak, older ones ba1 and ba2; a run that changes
// nothing pushes none out, and a move that fails leaves every generation.
TEST(Backup, GenerationsMoveBackOnlyForANewCopy) {
  Node node;
  PutNode(node);
  node.Put("zelvane.ctl", CrLf({"Squish areas.cfg", "Echo echo", "Backups 3"}));
  struct Step {
    std::string areas;  // the areas file before the run
    bool fail_move;      // the move of ba1 to ba2 fails
    std::string bak, ba1, ba2;
  };
  const Step steps[] = {
      {"v1\n", false, "v1\n", "", ""},         {"v2\n", false, "v2\n", "v1\n", ""},
      {"v2\n", false, "v2\n", "v1\n", ""},    {"v3\n", false, "v3\n", "v2\n", "v1\n"},
      {"v4\n", true, "v3\n", "v2\n", "v1\n"}, {"v4\n", false, "v4\n", "v3\n", "v2\n"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.areas + (step.fail_move ? " (a move fails)" : ""));
    node.Put("areas.cfg", step.areas);
    if (step.fail_move) node.faults.FailOn(FileOp::kRename, 1, "ba2");
    ScriptedConsole console;
    console.Key(kEsc);
    ASSERT_EQ(node.RunOn(console), 0);
    EXPECT_EQ(Has(console.transcript(), "Disk error or out of free space"), step.fail_move)
        << console.transcript();
    EXPECT_EQ(node.Get("areas.bak"), step.bak);
    EXPECT_EQ(node.Has("areas.ba1") ? node.Get("areas.ba1") : "", step.ba1);
    EXPECT_EQ(node.Has("areas.ba2") ? node.Get("areas.ba2") : "", step.ba2);
    EXPECT_FALSE(node.Has("areas.ba3"));
    EXPECT_FALSE(node.Has("areas.bak.new"));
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
       bom + "EchoArea AAA echo/aaa\r\nEchoArea BBB echo/bbb\r\n", bom + "EchoArea BBB echo/bbb\r\n"},
      {"the deleted line last, without a line end",
       "EchoArea BBB echo/bbb\nEchoArea AAA echo/aaa", "EchoArea BBB echo/bbb\n"},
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
