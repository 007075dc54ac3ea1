// One whole run, failing each of its file operations in turn: every failure
// takes the way its rule says, and the areas file is always the old one or the
// complete new one.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "fs/files.h"
#include "run/banner.h"
#include "testing/fixture.h"

namespace zelvane {
namespace {

using Lines = std::vector<std::string>;

const Lines kOldAreas = {
    "; areas of a test node",
    "EchoArea CHARLIE echo\\charlie -$ -p2:5020/3",
    "NetArea NETMAIL netmail",
    "EchoArea ALPHA echo\\alpha -p2:5020/1",
    "",
    "EchoArea BRAVO echo\\bravo -0 -p2:5020/2",
    "; end",
};
// BRAVO deleted on the list.
const Lines kNewAreas = {
    "; areas of a test node",
    "EchoArea CHARLIE echo\\charlie -$ -p2:5020/3",
    "NetArea NETMAIL netmail",
    "EchoArea ALPHA echo\\alpha -p2:5020/1",
    "",
    "; end",
};
const Lines kBases = {"alpha.sqd", "alpha.sqi",   "bravo.sqd",  "bravo.sqi",
                      "bravo.sql", "charlie.sqd", "orphan.sqd", "orphan.sqp"};
// What the purge leaves: the live bases.
const Lines kLiveBases = {"alpha.sqd", "alpha.sqi", "charlie.sqd"};

// The list's keys: BRAVO, the second area, off the list.
void TypeKeys(ScriptedConsole& console) { TypeDeleteArea(console, 2); }
constexpr size_t kListKeys = 2 * 2 + 3;
// For a "press a key" wait; the purge drops any it finds waiting.
constexpr size_t kSpareKeys = 2;

// The areas file named in zelvane.ctl, or through the ParToss configuration.
enum class Shape { kSquish, kParToss };

void PutNode(Node& node, Shape shape) {
  if (shape == Shape::kSquish) {
    node.Put("zelvane.ctl", CrLf({"; settings of a test node", "Squish areas.cfg", "Echo echo\\"}));
  } else {
    node.Put("zelvane.ctl",
             CrLf({"Squish other.cfg", "Echo echo", "ParToss Yes", "ParTossCFG partoss.cfg"}));
    node.Put("partoss.cfg", CrLf({"; ParToss", "AreaFile areas.cfg"}));
  }
  node.Put("areas.cfg", CrLf(kOldAreas));
  MakeDir(node.dir / "echo");
  for (const std::string& base : kBases) node.Put("echo/" + base, "");
  TypeKeys(node.console);
  node.console.Type(std::string(kSpareKeys, 'x'));
}

Lines Entries(const std::string& os_dir) {
  Files files(os_dir);
  Lines names;
  files.ListDirectory(".", &names);
  std::sort(names.begin(), names.end());
  return names;
}

std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

enum class Phase { kStartUp, kBackup, kLoad, kRewrite, kPurge };
// Which file an operation concerns; kLookUp is the listing of a folder, as the
// OS names it, that a lookup of a name in another case reads.
enum class Role {
  kControl,
  kParToss,
  kAreas,
  kBackup,
  kNewBackup,
  kTemp,
  kBase,
  // A file of BRAVO's base, the deleted area's.
  kDeleted,
  kEchoFolder,
  kLookUp
};
enum class End { kCompletes, kEnds, kRuntimeError };
// What stands at the backup name: nothing, or all of the old areas file.
enum class Bak { kNone, kWhole };

const char* PhaseName(Phase p) {
  const char* names[] = {"start-up", "backup", "load", "rewrite", "purge"};
  return names[static_cast<int>(p)];
}

const char* OpName(FileOp op) {
  const char* names[] = {"open",   "create", "read",       "eof",  "write", "close", "erase",
                         "rename", "list",   "list entry", "lock", "stat",  "sync",  "lock folder"};
  return names[static_cast<int>(op)];
}

Role RoleOf(const FileOperation& op) {
  const std::string path = Lower(op.path);
  if (path == "zelvane.ctl") return Role::kControl;
  if (path == "partoss.cfg") return Role::kParToss;
  if (path == "areas.cfg") return Role::kAreas;
  if (path == "areas.bak") return Role::kBackup;
  if (path == "areas.bak.new") return Role::kNewBackup;
  if (path == "areas.tmp") return Role::kTemp;
  if (path == "echo\\") return Role::kEchoFolder;
  if (path.rfind("<node>", 0) == 0) return Role::kLookUp;
  if (path.rfind("echo\\bravo.", 0) == 0) return Role::kDeleted;
  return Role::kBase;
}

// The phase of each operation of a whole run, from the order in which the
// areas file is opened: backup, rewrite, then once per purged entry. The load
// opens nothing: it takes the lines of the backup's read again, from the
// first line read once the new backup has its name. The deleted areas' bases
// are erased at the end of the rewrite; start-up reads only zelvane.ctl and
// the ParToss configuration.
std::vector<Phase> PhasesOf(const std::vector<FileOperation>& ops) {
  std::vector<Phase> phases;
  int opens = 0;
  bool renamed = false;  // the new backup has its name
  Phase phase = Phase::kStartUp;
  for (const FileOperation& op : ops) {
    const Role role = RoleOf(op);
    if (op.op == FileOp::kOpen && role == Role::kAreas) {
      ++opens;
      phase = opens == 1 ? Phase::kBackup : opens == 2 ? Phase::kRewrite : Phase::kPurge;
    }
    // The lock is taken right before the backup and again for the rewrite:
    // the open of the folder, then the lock.
    if (op.op == FileOp::kLockFolder) {
      phase = phase == Phase::kStartUp ? Phase::kBackup : Phase::kRewrite;
    }
    if (op.op == FileOp::kList) phase = Phase::kPurge;
    const bool control = role == Role::kControl || role == Role::kParToss;
    if (phase == Phase::kBackup && op.op == FileOp::kRename) renamed = true;
    if (renamed && phase == Phase::kBackup && role == Role::kAreas &&
        (op.op == FileOp::kRead || op.op == FileOp::kEof)) {
      phase = Phase::kLoad;
    }
    phases.push_back(control ? Phase::kStartUp : phase);
  }
  return phases;
}

// What failing one operation does, by phase, kind and file. A rule starts
// from GoesOn or Ends and names only what differs from there.
struct Rule {
  End end;
  // Text the transcript holds in one piece; "Error!" occurs only if it is here.
  std::string said;
  bool waits_for_key;
  bool areas_new;  // else the old contents
  Bak bak;
  bool tmp_kept;  // with the new contents
  bool secure;    // the list screen ran in secure mode

  Rule WaitsForKey() const { return With(&Rule::waits_for_key); }
  Rule AreasNew() const { return With(&Rule::areas_new); }
  Rule TmpKept() const { return With(&Rule::tmp_kept); }
  Rule Secure() const { return With(&Rule::secure); }
  Rule Backup(Bak left) const {
    Rule rule = *this;
    rule.bak = left;
    return rule;
  }

 private:
  Rule With(bool Rule::*flag) const {
    Rule rule = *this;
    rule.*flag = true;
    return rule;
  }
};

using RuleKey = std::tuple<Phase, FileOp, Role>;

const std::string kDone = "Reading zelvane.ctl... Done.\n";
const std::string kBackuping = "Backuping areas.cfg... Error!\n";
const std::string kReading = "Reading areas.cfg... Error!\n";
const std::string kWriting = "Writing changes to areas.tmp... Error!\n";
const std::string kNotFound = "Squish CFG file not found (areas.cfg)!\n";
const std::string kReadError = "Error during reading areas.cfg! Press any key to abort program.\n";
const std::string kTempError = "Error writing temporary file! Press any key to abort program.\n";
const std::string kBackupWrite =
    "Cannot backup file areas.cfg! Disk error or out of free space!\nDone.\n";
const std::string kNoLock = "Warning! Cannot lock areas.cfg. Going on without a lock.\n";
const std::string kCannotLock = "Cannot lock areas.cfg\n";

// The run goes on to its normal end: the areas file is the new one, the
// backup whole.
Rule GoesOn(std::string said = "") {
  return {End::kCompletes, std::move(said), false, true, Bak::kWhole, false, false};
}

// The run ends at the failure, without a wait: the areas file is the old one,
// no backup made.
Rule Ends(std::string said) {
  return {End::kEnds, std::move(said), false, false, Bak::kNone, false, false};
}

// The run dies with a runtime error.
Rule DiesAtRuntime() { return {End::kRuntimeError, "", false, false, Bak::kNone, false, false}; }

std::map<RuleKey, Rule> Rules() {
  using P = Phase;
  using O = FileOp;
  using R = Role;
  const Rule ignored = GoesOn();
  const Rule ctl_open = Ends(kDone + "Cannot open CTL - disk error or not found\n");
  const Rule ctl_read = Ends(kDone + "Error reading CTL\n");
  // No rule covers the end-of-file test of the control-file reader.
  const Rule ctl_eof = DiesAtRuntime();
  const Rule backup_read = Ends(kBackuping + kReadError).WaitsForKey();
  const Rule load_read = Ends(kReading + kReadError).WaitsForKey().Backup(Bak::kWhole);
  const Rule rewrite_read = Ends(kWriting + kReadError).WaitsForKey().Backup(Bak::kWhole);
  const Rule rewrite_write = Ends(kWriting + kTempError).WaitsForKey().Backup(Bak::kWhole);
  const Rule purge_read = Ends("Error!\nCannot read file areas.cfg! Purge mode aborted.\n")
                              .AreasNew()
                              .Backup(Bak::kWhole);
  return {
      {{P::kStartUp, O::kOpen, R::kControl}, ctl_open},
      {{P::kStartUp, O::kRead, R::kControl}, ctl_read},
      {{P::kStartUp, O::kEof, R::kControl}, ctl_eof},
      {{P::kStartUp, O::kClose, R::kControl}, ignored},
      // Its message continues the "Reading" line.
      {{P::kStartUp, O::kOpen, R::kParToss},
       Ends("Reading partoss.cfg... Cannot open CTL - disk error or not found\n")},
      {{P::kStartUp, O::kRead, R::kParToss}, Ends("Reading partoss.cfg... Error reading CTL\n")},
      {{P::kStartUp, O::kEof, R::kParToss}, ctl_eof},
      {{P::kStartUp, O::kClose, R::kParToss}, ignored},

      // A file system that refuses locks: a warning, and the run goes on.
      {{P::kBackup, O::kLock, R::kAreas}, GoesOn("Backuping areas.cfg... " + kNoLock + "Done.\n")},
      // A folder that cannot be opened for the lock: nothing changes.
      {{P::kBackup, O::kLockFolder, R::kAreas}, Ends(kBackuping + kCannotLock)},
      {{P::kBackup, O::kOpen, R::kAreas}, Ends(kBackuping + kNotFound)},
      {{P::kBackup, O::kRead, R::kAreas}, backup_read},
      {{P::kBackup, O::kEof, R::kAreas}, backup_read},
      {{P::kBackup, O::kClose, R::kAreas}, ignored},
      {{P::kBackup, O::kCreate, R::kNewBackup},
       GoesOn(kBackuping + "Cannot backup file areas.cfg! Forsing Secure mode... \nDone.\n")
           .Backup(Bak::kNone)
           .Secure()},
      // The new backup is whole before it takes the backup's name, or it goes.
      {{P::kBackup, O::kWrite, R::kNewBackup},
       GoesOn(kBackuping + kBackupWrite).Backup(Bak::kNone)},
      // Closing completes the file, so a failed close counts as a failed write.
      {{P::kBackup, O::kClose, R::kNewBackup},
       GoesOn(kBackuping + kBackupWrite).Backup(Bak::kNone)},
      {{P::kBackup, O::kRename, R::kBackup}, GoesOn(kBackuping + kBackupWrite).Backup(Bak::kNone)},

      {{P::kLoad, O::kRead, R::kAreas}, load_read},
      {{P::kLoad, O::kEof, R::kAreas}, load_read},

      {{P::kRewrite, O::kLock, R::kAreas}, GoesOn(kNoLock)},
      {{P::kRewrite, O::kLockFolder, R::kAreas},
       Ends("Error!\n" + kCannotLock).Backup(Bak::kWhole)},
      {{P::kRewrite, O::kOpen, R::kAreas}, Ends("Error!\n" + kNotFound).Backup(Bak::kWhole)},
      {{P::kRewrite, O::kRead, R::kAreas}, rewrite_read},
      {{P::kRewrite, O::kEof, R::kAreas}, rewrite_read},
      {{P::kRewrite, O::kClose, R::kAreas}, ignored},
      {{P::kRewrite, O::kCreate, R::kTemp}, rewrite_write},
      {{P::kRewrite, O::kWrite, R::kTemp}, rewrite_write},
      {{P::kRewrite, O::kClose, R::kTemp}, rewrite_write},
      // The areas file not seen as read: it is read and written again.
      {{P::kRewrite, O::kStat, R::kAreas}, ignored},
      {{P::kRewrite, O::kRename, R::kAreas},
       Ends("Renaming areas.tmp to areas.cfg... Error!\n"
            "Cannot rename temporary file to areas.cfg! Make this manually.\n"
            "The deleted areas' message bases were not erased.\n")
           .Backup(Bak::kWhole)
           .TmpKept()},
      // The backup is synced before the first change: failed, nothing changes
      // and the temporary file goes.
      {{P::kRewrite, O::kSync, R::kBackup},
       Ends("Renaming areas.tmp to areas.cfg... Error!\n"
            "Cannot backup file areas.cfg! Disk error or out of free space!\n"
            "The deleted areas' message bases were not erased.\n")
           .Backup(Bak::kWhole)},
      // Once the areas file is new, a failed erase is passed over, and said.
      {{P::kRewrite, O::kErase, R::kDeleted}, GoesOn("Cannot erase echo\\bravo.")},
      // A file of the deleted base that cannot be looked up may be there: it
      // stays, said, for the purge to take.
      {{P::kRewrite, O::kStat, R::kDeleted}, GoesOn(": cannot look up echo\\bravo.")},
      // A line that stays (a comment's third word too) whose base cannot be
      // looked up may name the deleted base: its files stay, said, for the
      // purge to take.
      {{P::kRewrite, O::kStat, R::kBase}, GoesOn("kept echo\\bravo.sqd: cannot look up ")},

      // A lookup whose folder cannot be read finds nothing there by another
      // case: a name as written is used, an erase fails.
      {{P::kBackup, O::kListEntry, R::kLookUp}, ignored},
      {{P::kRewrite, O::kListEntry, R::kLookUp}, ignored},

      {{P::kPurge, O::kList, R::kEchoFolder}, ignored},
      // The next extension's search finds what this one would have.
      {{P::kPurge, O::kListEntry, R::kEchoFolder}, GoesOn("Cannot read folder echo\n")},
      {{P::kPurge, O::kOpen, R::kAreas},
       Ends("Error!\nCannot open file areas.cfg! Purge mode aborted.\n")
           .AreasNew()
           .Backup(Bak::kWhole)},
      {{P::kPurge, O::kRead, R::kAreas}, purge_read},
      {{P::kPurge, O::kEof, R::kAreas}, purge_read},
      {{P::kPurge, O::kClose, R::kAreas}, ignored},
      {{P::kPurge, O::kErase, R::kBase}, GoesOn("Cannot erase echo\\orphan.")},
  };
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

void ExpectBackup(const Node& node, Bak bak) {
  const std::string whole = CrLf(kOldAreas);
  switch (bak) {
    case Bak::kNone:
      EXPECT_FALSE(node.Has("areas.bak"));
      break;
    case Bak::kWhole:
      ASSERT_TRUE(node.Has("areas.bak"));
      EXPECT_EQ(node.Get("areas.bak"), whole);
      break;
  }
}

void ExpectOutcome(const Node& node, int code, const Rule& rule, Phase phase,
                   const FileOperation& failed, const Lines& clean_echo) {
  const std::string& said = node.console.transcript();
  EXPECT_TRUE(Has(said, rule.said)) << said;
  EXPECT_EQ(Has(said, "Error!"), Has(rule.said, "Error!")) << said;
  EXPECT_EQ(Has(said, "[Secure mode]"), rule.secure) << said;
  const bool completes = rule.end == End::kCompletes;
  EXPECT_EQ(Has(said, VersionLine() + "\nAll OK. Bye.\n"), completes) << said;
  EXPECT_EQ(Has(said, "Purge mode finished. Found&killed "), completes) << said;
  if (rule.end == End::kRuntimeError) {
    EXPECT_EQ(code, 100);
    EXPECT_EQ(node.err.str(), "Runtime error 100 at ReadKeywordFile.\n");
  } else {
    EXPECT_EQ(code, 0);
    EXPECT_EQ(node.err.str(), "");
  }

  // Never anything but the old file or the complete new one.
  EXPECT_EQ(node.Get("areas.cfg"), CrLf(rule.areas_new ? kNewAreas : kOldAreas));
  ExpectBackup(node, rule.bak);
  if (rule.tmp_kept) {
    ASSERT_TRUE(node.Has("areas.tmp"));
    EXPECT_EQ(node.Get("areas.tmp"), CrLf(kNewAreas));
  }
  for (const std::string& name : Entries(node.dir.path())) {
    EXPECT_TRUE(name == "zelvane.ctl" || name == "partoss.cfg" || name == "areas.cfg" ||
                name == "areas.bak" || name == "echo" || (name == "areas.tmp" && rule.tmp_kept))
        << "left behind: " << name;
  }

  // A key is read before the end only where the rule waits for one.
  if (!completes && phase != Phase::kPurge) {
    const bool listed = phase == Phase::kRewrite;
    const size_t left = kSpareKeys + (listed ? 0 : kListKeys) - (rule.waits_for_key ? 1 : 0);
    EXPECT_EQ(node.console.keys_left(), left);
  }

  // Live bases are never erased; a completed run erases what the clean one
  // did, but for the one file whose erase failed.
  const Lines echo = Entries(node.dir / "echo");
  for (const std::string& live : kLiveBases) {
    EXPECT_TRUE(std::count(echo.begin(), echo.end(), live)) << live << " erased";
  }
  if (completes) {
    const std::string failed_name =
        failed.op == FileOp::kErase ? Lower(failed.path.substr(failed.path.rfind('\\') + 1)) : "";
    for (const std::string& name : echo) {
      EXPECT_TRUE(std::count(clean_echo.begin(), clean_echo.end(), name) || name == failed_name)
          << name << " not erased";
    }
  }
}

// The operations the node's plan recorded; a folder the OS names (a lookup's
// listing) is named from "<node>", the node's folder, so runs compare.
std::vector<FileOperation> Recorded(const Node& node) {
  std::vector<FileOperation> ops = node.faults.recorded();
  const std::string& dir = node.dir.path();
  for (FileOperation& op : ops) {
    if (op.path.rfind(dir, 0) == 0) op.path.replace(0, dir.size(), "<node>");
  }
  return ops;
}

// Fails each operation of the clean run in turn; adds the rules it met to *used.
void Sweep(Shape shape, const std::map<RuleKey, Rule>& rules, std::set<RuleKey>* used) {
  Node clean;
  PutNode(clean, shape);
  clean.faults.RecordOperations();
  ASSERT_EQ(clean.Run({"p"}), 0);
  const std::string& clean_said = clean.console.transcript();
  ASSERT_TRUE(Has(clean_said, "Purge mode finished. Found&killed 1 dead area's files\n" +
                                  VersionLine() + "\nAll OK. Bye.\n"))
      << clean_said;
  ASSERT_FALSE(Has(clean_said, "Error!")) << clean_said;
  ASSERT_EQ(clean.Get("areas.cfg"), CrLf(kNewAreas));
  ASSERT_EQ(clean.Get("areas.bak"), CrLf(kOldAreas));
  const Lines clean_echo = Entries(clean.dir / "echo");
  ASSERT_EQ(clean_echo, kLiveBases);

  const std::vector<FileOperation> ops = Recorded(clean);
  const std::vector<Phase> phases = PhasesOf(ops);
  for (size_t k = 1; k <= ops.size(); ++k) {
    const FileOperation& op = ops[k - 1];
    const Phase phase = phases[k - 1];
    SCOPED_TRACE("operation " + std::to_string(k) + ": " + OpName(op.op) + " " + op.path + " (" +
                 PhaseName(phase) + ")");
    const RuleKey key{phase, op.op, RoleOf(op)};
    auto rule = rules.find(key);
    ASSERT_NE(rule, rules.end()) << "no rule for this operation";
    used->insert(key);

    Node node;
    PutNode(node, shape);
    node.faults.RecordOperations();
    node.faults.FailNthOperation(static_cast<long>(k));
    const int code = node.Run({"p"});
    // The run up to the failure is the clean run's.
    const std::vector<FileOperation> recorded = Recorded(node);
    ASSERT_GE(recorded.size(), k);
    ASSERT_EQ(recorded[k - 1].op, op.op);
    ASSERT_EQ(recorded[k - 1].path, op.path);
    ExpectOutcome(node, code, rule->second, phase, op, clean_echo);
  }
}

TEST(FaultSweep, EveryFileOperationOfAWholeRunFailedInTurn) {
  const std::map<RuleKey, Rule> rules = Rules();
  std::set<RuleKey> used;
  {
    SCOPED_TRACE("areas file named by Squish");
    Sweep(Shape::kSquish, rules, &used);
  }
  {
    SCOPED_TRACE("areas file named by the ParToss configuration");
    Sweep(Shape::kParToss, rules, &used);
  }
  // Every rule was met: the runs reached every phase and kind they are meant to.
  for (const auto& rule : rules) {
    EXPECT_TRUE(used.count(rule.first)) << "never met: " << PhaseName(std::get<0>(rule.first))
                                        << " " << OpName(std::get<1>(rule.first));
  }
}

// The files named `name` anywhere below the folder.
Lines FoundBelow(const std::string& dir, const std::string& name) {
  Lines found;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->path().filename() == name) found.push_back(it->path().string());
  }
  return found;
}

// The same run with a trash, every erase a move (by a rename, or by copies as
// across file systems): each operation failed in turn, the moves' own
// included, leaves every base file whole in exactly one place, the live ones
// where they were, and the areas file the old one or the complete new one.
class FaultSweepWithATrash : public testing::TestWithParam<bool> {};

TEST_P(FaultSweepWithATrash, EveryFileOperationFailedInTurn) {
  const bool copies = GetParam();
  const auto put = [copies](Node& node) {
    PutNode(node, Shape::kSquish);
    node.Put("zelvane.ctl",
             CrLf({"; settings of a test node", "Squish areas.cfg", "Echo echo\\", "Trash trash"}));
    MakeDir(node.dir / "trash");
    for (const std::string& base : kBases) {
      node.Put("echo/" + base, base);
      if (copies) node.faults.FailOn(FileOp::kRename, 1, "/echo/" + base, EXDEV);
    }
  };
  Node clean;
  put(clean);
  clean.faults.RecordOperations();
  ASSERT_EQ(clean.Run({"p"}), 0);
  ASSERT_EQ(clean.Get("areas.cfg"), CrLf(kNewAreas));
  ASSERT_EQ(Entries(clean.dir / "echo"), kLiveBases);
  const std::vector<FileOperation> ops = Recorded(clean);
  // The moves were met: their folders made, their files put there.
  const auto in_trash = [](const FileOperation& op) {
    return op.path.find("<node>/trash/") != std::string::npos;
  };
  ASSERT_GE(std::count_if(ops.begin(), ops.end(), in_trash), 5);

  for (size_t k = 1; k <= ops.size(); ++k) {
    SCOPED_TRACE("operation " + std::to_string(k) + ": " + OpName(ops[k - 1].op) + " " +
                 ops[k - 1].path);
    Node node;
    put(node);
    node.faults.FailNthOperation(static_cast<long>(k));
    node.Run({"p"});
    const std::string areas = node.Get("areas.cfg");
    EXPECT_TRUE(areas == CrLf(kOldAreas) || areas == CrLf(kNewAreas)) << areas;
    for (const std::string& base : kBases) {
      Lines places = FoundBelow(node.dir / "trash", base);
      if (node.Has("echo/" + base)) places.push_back(node.dir / ("echo/" + base));
      ASSERT_EQ(places.size(), 1u) << base << "\n" << node.console.transcript();
      EXPECT_EQ(ReadFile(places[0]), base);
    }
    for (const std::string& live : kLiveBases) EXPECT_TRUE(node.Has("echo/" + live)) << live;
  }
}

INSTANTIATE_TEST_SUITE_P(Moves, FaultSweepWithATrash, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& copies) {
                           return copies.param ? "ByCopies" : "ByRenames";
                         });

}  // namespace
}  // namespace zelvane
