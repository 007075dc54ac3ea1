// --undo through whole runs: a deletion's lines back after their old
// neighbours and its bases back at their paths, area by area, each all or
// nothing; a purge's files one by one; a dry run that changes nothing; and
// every failed step of an undo finished by the next one.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "areas/gate.h"
#include "terminal/console.h"
#include "testing/fixture.h"
#include "testing/held_lock.h"

namespace zelvane {
namespace {

using Lines = std::vector<std::string>;
// Every file below a folder, by its path there, with its bytes.
using Tree = std::map<std::string, std::string>;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

Tree TreeOf(const std::string& dir) {
  Tree tree;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    if (e.is_regular_file())
      tree[e.path().string().substr(dir.size())] = ReadFile(e.path().string());
  }
  return tree;
}

const Lines kAreaLines = {
    "; the node's areas",     "EchoArea T01 echo/t01",
    "EchoArea T02 echo/t02",  "EchoArea T03 echo/t03",
    "; netmail is elsewhere", "EchoArea T04 echo/t04",
    "EchoArea T05 echo/t05",  "; end",
};

// A node with a Trash and five areas: T02 has two base files, T03 one, T05
// none (its deletion moves no file, and is recorded all the same).
struct UndoNode {
  UndoNode() {
    node.Put("zelvane.ctl", CrLf({"Squish areas.cfg", "Echo echo", "Trash trash"}));
    node.Put("areas.cfg", CrLf(kAreaLines));
    MakeDir(node.dir / "echo");
    for (const char* file : {"t01.sqd", "t02.sqd", "t02.sqi", "t03.sqd", "t04.sqd"}) {
      node.Put(std::string("echo/") + file, file);
    }
  }
  int Command(const Lines& args) { return node.Command(args, &out, &err); }
  // The bases and the areas file: what an undo puts back.
  Tree Result() const {
    Tree tree = TreeOf(node.dir / "echo");
    tree["areas.cfg"] = node.Get("areas.cfg");
    return tree;
  }
  std::string Abs(const std::string& name) const {
    return std::filesystem::canonical(node.dir.path()).string() + "/" + name;
  }

  zelvane::Node node;
  std::string out;
  std::string err;
};

// Marks the list rows given (ascending, 1 the first), deletes
// them, leaves. Space moves the cursor down a row.
void TypeDeleteRows(ScriptedConsole& console, const std::vector<int>& rows) {
  int at = 1;
  for (int row : rows) {
    for (; at < row; ++at) console.Extended(kScanDown);
    console.Type(" ");
    at = row + 1;
  }
  console.Extended(kScanDel);
  console.Pause(1);
  console.Type("y\x1b");
}

TEST(Undo, AScreenDeletionComesBackAfterItsOldNeighboursAroundTheSysopsEdits) {
  UndoNode t;
  const Tree before = t.Result();
  TypeDeleteRows(t.node.console, {2, 3, 5});
  ASSERT_EQ(t.node.Run(), 0) << t.node.console.transcript();
  ASSERT_EQ(t.node.Get("areas.cfg"),
            CrLf({kAreaLines[0], kAreaLines[1], kAreaLines[4], kAreaLines[5], kAreaLines[7]}));
  ASSERT_FALSE(t.node.Has("echo/t02.sqd"));
  // By hand: a line before all, one gone, one added after T04.
  t.node.Put("areas.cfg", CrLf({"EchoArea NEW1 echo/new1", kAreaLines[0], kAreaLines[1],
                                kAreaLines[5], "EchoArea NEW2 echo/new2", kAreaLines[7]}));
  EXPECT_EQ(t.Command({"--undo"}), 0) << t.err;
  EXPECT_EQ(
      t.node.Get("areas.cfg"),
      CrLf({"EchoArea NEW1 echo/new1", kAreaLines[0], kAreaLines[1], kAreaLines[2], kAreaLines[3],
            kAreaLines[5], kAreaLines[6], "EchoArea NEW2 echo/new2", kAreaLines[7]}));
  Tree bases = t.Result();
  bases.erase("areas.cfg");
  Tree bases_before = before;
  bases_before.erase("areas.cfg");
  EXPECT_EQ(bases, bases_before);
  for (const char* said : {"restored T02\n", "restored T03\n", "restored T05\n"}) {
    EXPECT_TRUE(Has(t.err, std::string("zelvane: ") + said)) << t.err;
  }
  EXPECT_TRUE(Has(t.err, "zelvane: restored " + t.Abs("echo/t02.sqi") + "\n")) << t.err;
  EXPECT_EQ(t.out, "");

  const Tree undone = t.Result();
  EXPECT_EQ(t.Command({"--undo"}), 1);
  EXPECT_TRUE(Has(t.err, ": already undone\n")) << t.err;
  EXPECT_EQ(t.Result(), undone);
  ASSERT_EQ(t.Command({"--trash-list"}), 0) << t.err;
  EXPECT_EQ(t.out.find('\n'), t.out.find("\tundone\n") + 7) << t.out;
}

// An area whose base was made again, or whose tag is defined again, stays
// in the trash whole (its line and every file of it); the others come back;
// once the way is clear, a later --undo finishes the run.
TEST(Undo, AnAreaInTheWayStaysInTheTrashWholeAndALaterUndoFinishesIt) {
  UndoNode t;
  ASSERT_EQ(t.Command({"--delete", "T02", "T03", "T05"}), 0) << t.err;
  t.node.Put("echo/t02.sqd", "made again");
  const std::string again = "EchoArea t03 echo/other";
  t.node.Put("areas.cfg", t.node.Get("areas.cfg") + again + "\r\n");
  EXPECT_EQ(t.Command({"--undo"}), 3);
  EXPECT_TRUE(Has(t.err, "zelvane: left T02 in the trash: " + t.Abs("echo/t02.sqd") + " exists\n"))
      << t.err;
  EXPECT_TRUE(Has(t.err, "zelvane: left T03 in the trash: the tag is defined again\n")) << t.err;
  EXPECT_TRUE(Has(t.err, "zelvane: restored T05\n")) << t.err;
  EXPECT_FALSE(Has(t.err, "restored T02")) << t.err;
  EXPECT_EQ(t.node.Get("echo/t02.sqd"), "made again");
  EXPECT_FALSE(t.node.Has("echo/t02.sqi"));
  EXPECT_FALSE(t.node.Has("echo/t03.sqd"));
  EXPECT_EQ(t.node.Get("areas.cfg"), CrLf({kAreaLines[0], kAreaLines[1], kAreaLines[4],
                                           kAreaLines[5], kAreaLines[6], kAreaLines[7], again}));
  ASSERT_EQ(t.Command({"--trash-list"}), 0);
  EXPECT_FALSE(Has(t.out, "undone")) << t.out;

  std::filesystem::remove(t.node.dir / "echo/t02.sqd");
  t.node.Put("areas.cfg", CrLf({kAreaLines[0], kAreaLines[1], kAreaLines[4], kAreaLines[5],
                                kAreaLines[6], kAreaLines[7]}));
  EXPECT_EQ(t.Command({"--undo"}), 0) << t.err;
  EXPECT_FALSE(Has(t.err, "T05")) << t.err;
  EXPECT_EQ(t.node.Get("areas.cfg"), CrLf(kAreaLines));
  EXPECT_EQ(t.node.Get("echo/t02.sqd"), "t02.sqd");
  EXPECT_EQ(t.node.Get("echo/t03.sqd"), "t03.sqd");
}

// Where a line goes back when the file around it is not as it was.
TEST(Undo, ALineGoesBackByItsNeighbourOrAtTheEnd) {
  struct Case {
    const char* name;
    std::string areas;
    const char* tag;
    std::string edited;  // the file as the sysop left it after the deletion
    std::string undone;
  };
  const std::string bom = "\xEF\xBB\xBF";
  const Case cases[] = {
      {"the last line, without a line end, before a line added since",
       "EchoArea A1 a1\r\nEchoArea A2 a2", "A2", "EchoArea A1 a1\r\nEchoArea B b",
       "EchoArea A1 a1\r\nEchoArea A2 a2\r\nEchoArea B b"},
      {"the first line, after a byte-order mark", bom + "EchoArea A1 a1\nEchoArea A2 a2\n", "A1",
       bom + "EchoArea A2 a2\nEchoArea C c\n",
       bom + "EchoArea A1 a1\nEchoArea A2 a2\nEchoArea C c\n"},
      {"its neighbour gone: at the end, after the file's line end",
       "EchoArea A1 a1\nEchoArea A2 a2\n", "A2", "EchoArea A1 other\nEchoArea Q q",
       "EchoArea A1 other\nEchoArea Q q\nEchoArea A2 a2\n"},
      {"its neighbour's line end changed: at the end", "EchoArea A1 a1\r\nEchoArea A2 a2\r\n", "A2",
       "EchoArea A1 a1\nEchoArea Q q\n", "EchoArea A1 a1\nEchoArea Q q\nEchoArea A2 a2\r\n"},
      {"a bare CR ends its line", "EchoArea A1 a1\rEchoArea A2 a2\rEchoArea A3 a3\r", "A2",
       "EchoArea A1 a1\rEchoArea A3 a3\r", "EchoArea A1 a1\rEchoArea A2 a2\rEchoArea A3 a3\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UndoNode t;
    t.node.Put("areas.cfg", c.areas);
    ASSERT_EQ(t.Command({"--delete", c.tag}), 0) << t.err;
    t.node.Put("areas.cfg", c.edited);
    EXPECT_EQ(t.Command({"--undo"}), 0) << t.err;
    EXPECT_EQ(t.node.Get("areas.cfg"), c.undone);
  }
}

TEST(Undo, ADryRunSaysWhatItWouldDoAndChangesNoByte) {
  UndoNode t;
  ASSERT_EQ(t.Command({"--delete", "T02", "T05"}), 0) << t.err;
  t.node.Put("echo/t02.sqi", "made again");
  const Tree before = TreeOf(t.node.dir.path());
  EXPECT_EQ(t.Command({"--undo", "--dry-run"}), 3);
  EXPECT_EQ(t.err, "zelvane: would leave T02 in the trash: " + t.Abs("echo/t02.sqi") +
                       " exists\nzelvane: would restore T05\n");
  std::filesystem::remove(t.node.dir / "echo/t02.sqi");
  const Tree clear = TreeOf(t.node.dir.path());
  EXPECT_EQ(t.Command({"--undo", "--dry-run"}), 0);
  EXPECT_EQ(t.err, "zelvane: would restore " + t.Abs("echo/t02.sqd") + "\nzelvane: would restore " +
                       t.Abs("echo/t02.sqi") +
                       "\nzelvane: would restore T02\nzelvane: would restore T05\n");
  EXPECT_EQ(TreeOf(t.node.dir.path()), clear);
  EXPECT_NE(before, clear);
}

// A purge's run holds files only: each comes back on its own, and one whose
// name is taken again stays.
TEST(Undo, APurgesFilesComeBackOneByOne) {
  UndoNode t;
  t.node.Put("echo/zzz.sqd", "zzz.sqd");
  t.node.Put("echo/zzz.sqi", "zzz.sqi");
  t.node.Put("echo/yyy.sqd", "yyy.sqd");
  ASSERT_EQ(t.Command({"--erase-dead", "--min-age", "0"}), 0) << t.err;
  ASSERT_FALSE(t.node.Has("echo/zzz.sqd"));
  t.node.Put("echo/yyy.sqd", "a new one");
  EXPECT_EQ(t.Command({"--undo"}), 3);
  EXPECT_TRUE(Has(t.err, "zelvane: restored " + t.Abs("echo/zzz.sqd") + "\n")) << t.err;
  EXPECT_TRUE(Has(t.err, "zelvane: restored " + t.Abs("echo/zzz.sqi") + "\n")) << t.err;
  EXPECT_TRUE(Has(t.err, "zelvane: left " + t.Abs("echo/yyy.sqd") +
                             " in the trash: " + t.Abs("echo/yyy.sqd") + " exists\n"))
      << t.err;
  EXPECT_EQ(t.node.Get("echo/zzz.sqd"), "zzz.sqd");
  EXPECT_EQ(t.node.Get("echo/yyy.sqd"), "a new one");
  EXPECT_EQ(t.node.Get("areas.cfg"), CrLf(kAreaLines));
}

// The run folder by the path --trash-list prints or by its name; the newest
// not yet undone without one; an undo makes no run folder of its own.
TEST(Undo, TakesTheNewestOpenRunOrTheOneNamed) {
  UndoNode t;
  ASSERT_EQ(t.Command({"--delete", "T02"}), 0) << t.err;
  ASSERT_EQ(t.Command({"--delete", "T03"}), 0) << t.err;
  ASSERT_EQ(t.Command({"--trash-list"}), 0);
  Lines folders;
  for (size_t at = 0, end; (end = t.out.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = t.out.substr(at, end - at);
    if (IsTrashRunName(line.substr(line.rfind('/') + 1))) folders.push_back(line);
  }
  ASSERT_EQ(folders.size(), 2u) << t.out;
  // The older one by its path: T02 back, the newer deletion still done,
  // then the newer one: T03 after T01, its neighbour when it was deleted.
  EXPECT_EQ(t.Command({"--undo", folders[0]}), 0) << t.err;
  EXPECT_EQ(t.err.rfind("zelvane: restored T02\n"), t.err.size() - 22) << t.err;
  EXPECT_EQ(t.Command({"--undo", folders[0].substr(folders[0].rfind('/') + 1)}), 1);
  EXPECT_EQ(t.err, "zelvane: " + folders[0] + ": already undone\n");
  // Without one: the newest not yet undone.
  EXPECT_EQ(t.Command({"--undo"}), 0) << t.err;
  EXPECT_TRUE(Has(t.err, "restored T03")) << t.err;
  EXPECT_EQ(t.node.Get("areas.cfg"),
            CrLf({kAreaLines[0], kAreaLines[1], kAreaLines[3], kAreaLines[2], kAreaLines[4],
                  kAreaLines[5], kAreaLines[6], kAreaLines[7]}));
  EXPECT_EQ(t.Command({"--undo"}), 1);
  EXPECT_EQ(t.err, "zelvane: " + folders[1] + ": already undone\n");
  ASSERT_EQ(t.Command({"--trash-list"}), 0);
  EXPECT_TRUE(Has(t.out, folders[0] + "\tundone\n")) << t.out;
  EXPECT_TRUE(Has(t.out, folders[1] + "\tundone\n")) << t.out;
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(t.node.dir / "trash"),
                          std::filesystem::directory_iterator()),
            2);
}

TEST(Undo, ItsStatusesTellWhatCameOfIt) {
  struct Case {
    const char* name;
    std::function<void(UndoNode&)> set;
    Lines args;
    int status;
    std::string said;
  };
  const Case cases[] = {
      {"no Trash named",
       [](UndoNode& t) { t.node.Put("zelvane.ctl", CrLf({"Squish areas.cfg"})); },
       {"--undo"},
       2,
       "zelvane: no Trash folder named (Trash in zelvane.ctl)\n"},
      {"nothing in the trash yet", [](UndoNode&) {}, {"--undo"}, 1, "zelvane: nothing to undo\n"},
      {"no such run",
       [](UndoNode&) {},
       {"--undo", "20260101T000000Z-1"},
       2,
       "zelvane: no run 20260101T000000Z-1 in the trash\n"},
      {"two runs named", [](UndoNode&) {}, {"--undo", "a", "b"}, 2, ""},
      {"an option it does not take", [](UndoNode&) {}, {"--undo", "--force"}, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UndoNode t;
    c.set(t);
    const Tree before = TreeOf(t.node.dir.path());
    EXPECT_EQ(t.Command(c.args), c.status);
    if (c.said.empty()) {
      EXPECT_TRUE(Has(t.err, "--undo [RUN] [--dry-run]")) << t.err;
    } else {
      EXPECT_EQ(t.err, c.said);
    }
    EXPECT_EQ(TreeOf(t.node.dir.path()), before);
  }
  UndoNode t;
  ASSERT_EQ(t.Command({"--delete", "T02"}), 0) << t.err;
  const Tree deleted = TreeOf(t.node.dir.path());
  t.node.faults.set_lock_wait_ms(0);
  {
    HeldLock other(t.node.dir.path());
    EXPECT_EQ(t.Command({"--undo"}), 4);
    EXPECT_EQ(t.err, "zelvane: areas.cfg is in use by another run\n");
  }
  EXPECT_EQ(TreeOf(t.node.dir.path()), deleted);
}

// Each file operation of an undo failed in turn, then a second --undo: the
// areas file and the bases end as one clean undo leaves them. The
// operations are shared out among the shards, which ctest runs side by side.
class UndoFaults : public ::testing::TestWithParam<int> {};

constexpr int kShards = 6;

TEST_P(UndoFaults, EveryFailedStepIsFinishedByTheNextUndo) {
  const auto deleted = [] {
    auto t = std::make_unique<UndoNode>();
    EXPECT_EQ(t->Command({"--delete", "T02", "T03", "T05"}), 0) << t->err;
    t->node.Put("areas.cfg", "EchoArea NEW echo/new\r\n" + t->node.Get("areas.cfg"));
    return t;
  };
  Tree clean;
  long operations = 0;
  {
    auto t = deleted();
    const long start = t->node.faults.operations();
    ASSERT_EQ(t->Command({"--undo"}), 0) << t->err;
    operations = t->node.faults.operations() - start;
    clean = t->Result();
  }
  ASSERT_GT(operations, 10);
  for (long n = 1 + GetParam(); n <= operations; n += kShards) {
    SCOPED_TRACE("operation " + std::to_string(n));
    auto t = deleted();
    t->node.faults.FailNthOperation(n);
    const int first = t->Command({"--undo"});
    const std::string said = t->err;
    EXPECT_TRUE(first == 0 || first == 3) << first << said;
    const int second = t->Command({"--undo"});
    EXPECT_EQ(second, first == 0 ? 1 : 0) << said << t->err;
    EXPECT_EQ(t->Result(), clean) << said << t->err;
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, UndoFaults, ::testing::Range(0, kShards));

}  // namespace
}  // namespace zelvane
