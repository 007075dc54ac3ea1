/*
 * Runs the backup, load and rewrite of the areas file on nodes that each have a folder, a scripted
 * console and a fault injector, and checks the bytes left on disk, the texts said and the run
 * state. The steps share one RunState: the load fills its area list, Delete moves a line from that
 * list to the deleted lines, and the rewrite drops those lines from the file. A deletion therefore
 * has to come after the load and before the rewrite. Faults are set just before the step they are
 * meant to hit. Later tests drive whole runs, from the list screen or the command line, and check
 * the order of operations, hard links, backup modes and backup generations.
 */
#include "areas/areas_file.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "areas/loader.h"
#include "process/heap.h"
#include "run/limits.h"
#include "testing/areas_testing.h"
#include "testing/fixture.h"

namespace zelvane {
namespace {

using Lines = std::vector<std::string>;

// Matches the path AreasState takes when a test gives none; tests with another path pass it to
// AreasState and to Put themselves.
const char kFile[] = "AREAS.BBS";

// Takes an area off the list as the list screen's deletion does.
void Delete(RunState& run, const std::string& line) {
  // The whole line has to match, and only the first match goes: of two areas with the same line,
  // one call takes one off the list.
  auto it = std::find_if(run.area_list.begin(), run.area_list.end(),
                         [&line](const AreaRecord& area) { return area.line == line; });
  // A fatal assertion returns from this helper alone, so the calling test goes on with the list
  // unchanged.
  ASSERT_NE(it, run.area_list.end()) << line;
  // The line is copied before the erase, which invalidates the iterator it is read through.
  run.deleted_lines.push_back(it->line);
  run.area_list.erase(it);
  // The heap count has to follow the list, so the bytes of one record are given back for the one
  // area erased.
  run.heap.Give(kAreaRecordBytes);
}

// Names come back sorted, because a directory is listed in no fixed order and the tests compare
// the whole list with a literal one. Comparing all names also catches temporary files left behind.
Lines FolderEntries(Node& node) {
  Lines names;
  node.files.ListDirectory(".", &names);
  std::sort(names.begin(), names.end());
  return names;
}

// Uses lstat, so a symbolic link is reported as the link itself and not as its target; the link
// tests depend on that. A failed call is reported and leaves the zeroed struct.
struct stat StatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}

// Gives each test a fresh node and a run state built on it. The helpers return false when the step
// ended the run, so a test asserts on them before it looks at the disk.
class AreasFileTest : public ::testing::Test {
 protected:
  bool Backup() { return Completes(BackupAreasFile, run); }
  bool Load() { return Completes(LoadAreas, run); }
  bool Rewrite() { return Completes(RewriteAreasFile, run); }

  // Has to stay declared before the run state: members are initialised in order of declaration,
  // and AreasState takes the node.
  Node node;
  RunState run = AreasState(node);
};

// Backup and rewrite keep every byte: line ends of every kind, side by side,
// a last line without one, character 26 and what follows it, long lines.
TEST_F(AreasFileTest, CopiesKeepEveryByte) {
  // Makes an area line of 304 characters, and the comment line below is longer still, so a line
  // cut at some fixed buffer size would show as changed bytes.
  const std::string long_area = "EchoArea LONG " + std::string(290, 'l');
  const std::string long_comment = "; " + std::string(400, 'c');
  const std::string cases[] = {
      CrLf({"; areas", "EchoArea A a", "", "EchoArea B b -0 "}),
      Lf({"; areas", "EchoArea A a", "", "EchoArea B b"}),
      CrLf({"EchoArea A a"}) + "\x1a" + CrLf({"EchoArea Z z"}),
      std::string("\x1a") + "EchoArea Z z\r\n",
      "EchoArea A a\r\nlast",
      "EchoArea A a\nlast",
      "only",
      "a\nb\r\nc\rd\n",
      "a\r\nb\nc\rd",
      "",
      Lf({long_area, long_comment}),
  };
  // Each case has its own node, so neither the transcript nor the folder carries anything over
  // from the case before.
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(::testing::PrintToString(bytes));
    Node n;
    RunState state = AreasState(n);
    n.Put(kFile, bytes);
    ASSERT_TRUE(Completes(BackupAreasFile, state));
    EXPECT_EQ(n.Get("AREAS.bak"), bytes);
    EXPECT_EQ(n.Get(kFile), bytes);
    ASSERT_TRUE(Completes(LoadAreas, state));
    // Nothing was deleted in between, so the rewrite has to give back exactly the bytes it read,
    // even though it goes through a new file and a rename.
    ASSERT_TRUE(Completes(RewriteAreasFile, state));
    EXPECT_EQ(n.Get(kFile), bytes);
    // The exact list shows that the temporary name is gone after the rename and that only the
    // backup was added.
    EXPECT_EQ(FolderEntries(n), (Lines{"AREAS.BBS", "AREAS.bak"}));
    // The rewrite releases the list although no area was deleted.
    EXPECT_EQ(state.AreaCount(), 0u);
    EXPECT_EQ(n.console.transcript(),
              "Backuping AREAS.BBS... Done.\n"
              "Reading AREAS.BBS... Done.\n"
              "Writing changes to AREAS.tmp... Done.\n"
              "Renaming AREAS.tmp to AREAS.BBS... Done.\n");
  }
}

// The last three characters are replaced whether or not there is a dot: AREAS loses "EAS" and
// becomes ARbak and ARtmp. The folder part stays in front.
TEST_F(AreasFileTest, OutputNamesComeFromTheLastThreeCharacters) {
  MakeDir(node.dir / "MAIL");
  node.Put("MAIL/AREAS", CrLf({"EchoArea A a", "EchoArea B b"}));
  // The configured path has a backslash while the disk is reached with a slash. The messages keep
  // the path as configured, which the transcript below checks.
  RunState state = AreasState(node, "MAIL\\AREAS");
  ASSERT_TRUE(Completes(BackupAreasFile, state));
  ASSERT_TRUE(Completes(LoadAreas, state));
  Delete(state, "EchoArea A a");
  ASSERT_TRUE(Completes(RewriteAreasFile, state));
  EXPECT_EQ(node.Get("MAIL/ARbak"), CrLf({"EchoArea A a", "EchoArea B b"}));
  EXPECT_EQ(node.Get("MAIL/AREAS"), CrLf({"EchoArea B b"}));
  EXPECT_FALSE(node.Has("MAIL/ARtmp"));
  EXPECT_EQ(node.console.transcript(),
            "Backuping MAIL\\AREAS... Done.\n"
            "Reading MAIL\\AREAS... Done.\n"
            "Writing changes to MAIL\\ARtmp... Done.\n"
            "Renaming MAIL\\ARtmp to MAIL\\AREAS... Done.\n");
}

TEST_F(AreasFileTest, DebugModeTouchesNothing) {
  const std::string bytes = CrLf({"EchoArea A a", "EchoArea B b"});
  node.Put(kFile, bytes);
  // Sets access and modification time to a fixed moment long past, so that even a rewrite with
  // identical bytes would show in the modification time.
  const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (node.dir / kFile).c_str(), old, 0), 0);
  run.run_mode = kDebugMode;
  // This one key answers the pause that the load makes in debug mode.
  node.console.Type("x");
  ASSERT_TRUE(Backup());
  ASSERT_TRUE(Load());
  Delete(run, "EchoArea A a");
  ASSERT_TRUE(Rewrite());
  // The notice comes once from the backup and twice from the rewrite, while the load reads the
  // file as usual and then waits for a key.
  EXPECT_EQ(node.console.transcript(),
            "Debug mode - no changes write.\n"
            "Reading AREAS.BBS... Done.\n"
            "Debug mode. Press any key to continue.\n"
            "Debug mode - no changes write.\n"
            "Debug mode - no changes write.\n");
  EXPECT_EQ(node.Get(kFile), bytes);
  EXPECT_EQ(StatOf(node.dir / kFile).st_mtim.tv_sec, 1000000000);
  EXPECT_EQ(FolderEntries(node), (Lines{"AREAS.BBS"}));
  // The areas are released in debug mode too, although the file was left alone.
  EXPECT_EQ(run.AreaCount(), 0u);
}

// A run cut short by any end (here one the replace never foresaw) leaves no
// temporary file behind to be taken for one a failed replace left; the areas
// file stays as it was, and the backup whole.
TEST_F(AreasFileTest, AnUnforeseenEndTakesTheTemporaryFileBack) {
  const std::string bytes = CrLf({"EchoArea A a", "EchoArea B b"});
  node.Put(kFile, bytes);
  ASSERT_TRUE(Backup());
  ASSERT_TRUE(Load());
  Delete(run, "EchoArea A a");
  // The hook runs just before the rename onto the areas file, when the new text already stands at
  // the temporary name. Renames are matched by the name they rename to, so kFile picks this one
  // out.
  node.faults.Before(FileOp::kRename, 1, kFile, [] { throw RunExit{kErrorUnhandled, "cut", {}}; });
  // Called directly and not through the fixture's helper, so that the exception itself reaches the
  // assertion.
  EXPECT_THROW(RewriteAreasFile(run), RunExit);
  EXPECT_EQ(node.Get(kFile), bytes);
  EXPECT_EQ(node.Get("AREAS.bak"), bytes);
  EXPECT_EQ(FolderEntries(node), (Lines{"AREAS.BBS", "AREAS.bak"}));
}

TEST_F(AreasFileTest, SecureModeStillRewrites) {
  node.Put(kFile, CrLf({"EchoArea A a", "EchoArea B b"}));
  // Only creating the backup fails. That is the failure that turns on secure mode; one during the
  // later writing leaves the mode as it was, as the table of backup failures checks.
  node.faults.FailOn(FileOp::kCreate, 1, ".bak");
  ASSERT_TRUE(Backup());
  ExpectFatal(node, "Backuping AREAS.BBS... ",
              "Cannot backup file AREAS.BBS! Forsing Secure mode... ");
  // The step still ends with "Done." after the error text, since a backup that could not be made
  // does not end the run.
  EXPECT_EQ(node.console.screen().RowText(3), "Done.");
  EXPECT_EQ(run.run_mode, kSecureMode);
  ASSERT_TRUE(Load());
  Delete(run, "EchoArea B b");
  ASSERT_TRUE(Rewrite());
  EXPECT_EQ(node.Get(kFile), CrLf({"EchoArea A a"}));
  // No backup appears later either: the rewrite goes on without one in secure mode.
  EXPECT_EQ(FolderEntries(node), (Lines{"AREAS.BBS"}));
}

// The nth operation op on a path holding path_part fails; the run says
// progress, "Error!" and message, and leaves output at the output name. A
// case starts from Fail and names only what differs from going on.
struct FailureCase {
  // The first three fields go straight to the fault injector. The count covers only operations of
  // this kind on matching paths, starting when the fault is set.
  FileOp op;
  int nth;
  std::string path_part;
  bool ends;  // the run ends here
  bool waits_for_key;
  std::string progress;  // the text "Error!" continues
  std::string message;
  std::optional<std::string> output;  // what is left at the output name

  // Each of these four builders changes a copy and returns it, so they can be chained on a
  // temporary and a table row reads as one sentence: Fail(...).Ends().WaitsForKey().Says(...).
  FailureCase Ends() const {
    FailureCase c = *this;
    c.ends = true;
    return c;
  }
  FailureCase WaitsForKey() const {
    FailureCase c = *this;
    c.waits_for_key = true;
    return c;
  }
  FailureCase Says(std::string before, std::string text) const {
    FailureCase c = *this;
    c.progress = std::move(before);
    c.message = std::move(text);
    return c;
  }
  FailureCase Leaves(std::optional<std::string> left) const {
    FailureCase c = *this;
    c.output = std::move(left);
    return c;
  }
};

// Starts a case in which the run goes on, no key is awaited and nothing is left at the output
// name; the builders then change what differs.
FailureCase Fail(FileOp op, int nth, std::string path_part = "") {
  // The values are given by position, so a field added to FailureCase or moved within it has to be
  // matched here.
  return {op, nth, std::move(path_part), false, false, "", "", std::nullopt};
}

const std::string kBackupProgress = "Backuping AREAS.BBS... ";
const std::string kWriteProgress = "Writing changes to AREAS.tmp... ";
const std::string kRenameProgress = "Renaming AREAS.tmp to AREAS.BBS... ";
// Both the backup and the rewrite end the run with this text when the areas file cannot be opened,
// and neither waits for a key.
const std::string kNotFound = "Squish CFG file not found (AREAS.BBS)!";
const std::string kReadError = "Error during reading AREAS.BBS! Press any key to abort program.";
// The path may be written in any case; the outputs take the case the folder
// gives the areas file.
TEST_F(AreasFileTest, OutputNamesFollowTheNameOnDisk) {
  // The disk has the name in lower case and the configuration in upper case. The outputs have to
  // be squish-areas.bak and squish-areas.tmp, not names built from the configured spelling.
  node.Put("squish-areas.cfg", CrLf({"EchoArea A a", "EchoArea B b"}));
  RunState state = AreasState(node, "SQUISH-AREAS.CFG");
  ASSERT_TRUE(Completes(BackupAreasFile, state));
  ASSERT_TRUE(Completes(LoadAreas, state));
  Delete(state, "EchoArea A a");
  ASSERT_TRUE(Completes(RewriteAreasFile, state));
  EXPECT_EQ(FolderEntries(node), (Lines{"squish-areas.bak", "squish-areas.cfg"}));
  EXPECT_EQ(node.Get("squish-areas.cfg"), CrLf({"EchoArea B b"}));
  EXPECT_TRUE(node.console.transcript().find("Writing changes to squish-areas.tmp... Done.\n") !=
              std::string::npos);
}

// Said when the copy fails after its file was created: in writing, closing or renaming. The run
// goes on in its former mode, whereas kBackupCreate goes with the change to secure mode.
const std::string kBackupWrite = "Cannot backup file AREAS.BBS! Disk error or out of free space!";
const std::string kBackupCreate = "Cannot backup file AREAS.BBS! Forsing Secure mode... ";
const std::string kTempWrite = "Error writing temporary file! Press any key to abort program.";
// The one rewrite failure after which the new file is kept, so the operator still has something to
// rename.
const std::string kRename = "Cannot rename temporary file to AREAS.BBS! Make this manually.";

const Lines kAreas = {"; areas", "EchoArea A a", "EchoArea B b", "EchoArea C c"};

// Runs the backup once for each case over an existing backup holding "old". A failure to read the
// areas file ends the run, while a failure to write the copy only loses the new backup.
TEST(BackupFailures, EachReportsAndLeavesTheAreasFileAlone) {
  const std::string all = CrLf(kAreas);
  // The counts follow the order in which the backup reads and writes, so a change to its reading
  // or buffering can move a fault to another step and needs new numbers here.
  const FailureCase cases[] = {
      Fail(FileOp::kOpen, 1).Ends().Says(kBackupProgress, kNotFound).Leaves("old"),
      Fail(FileOp::kCreate, 1, ".bak").Says(kBackupProgress, kBackupCreate).Leaves("old"),
      // The first line is read before the backup is made: an old one stays.
      Fail(FileOp::kRead, 1).Ends().WaitsForKey().Says(kBackupProgress, kReadError).Leaves("old"),
      // Whatever fails on the way, the old backup stays as it was.
      Fail(FileOp::kRead, 3).Ends().WaitsForKey().Says(kBackupProgress, kReadError).Leaves("old"),
      Fail(FileOp::kEof, 2).Ends().WaitsForKey().Says(kBackupProgress, kReadError).Leaves("old"),
      Fail(FileOp::kWrite, 3, ".bak").Says(kBackupProgress, kBackupWrite).Leaves("old"),
      Fail(FileOp::kClose, 1, ".bak").Says(kBackupProgress, kBackupWrite).Leaves("old"),
      Fail(FileOp::kRename, 1, ".bak").Says(kBackupProgress, kBackupWrite).Leaves("old"),
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.message + " at " + std::to_string(c.nth));
    Node node;
    RunState run = AreasState(node);
    node.Put(kFile, all);
    node.Put("AREAS.bak", "old");
    node.faults.FailOn(c.op, c.nth, c.path_part);
    // One key is always on offer. One key left afterwards means the step did not wait, none left
    // means it did.
    node.console.Type("x");
    EXPECT_EQ(Completes(BackupAreasFile, run), !c.ends);
    ExpectFatal(node, c.progress, c.message);
    EXPECT_EQ(node.console.keys_left(), c.waits_for_key ? 0u : 1u);
    if (!c.ends) {
      EXPECT_EQ(node.console.screen().RowText(3), "Done.");
    }
    // Of all these failures only the one in creating the copy switches to secure mode.
    EXPECT_EQ(run.run_mode, c.op == FileOp::kCreate ? kSecureMode : kNormalMode);
    EXPECT_EQ(node.Get(kFile), all);
    if (c.output) {
      EXPECT_EQ(node.Get("AREAS.bak"), *c.output);
    } else {
      EXPECT_FALSE(node.Has("AREAS.bak"));
    }
    // The copy is built under this name first, so after any failure it has to be gone again.
    EXPECT_FALSE(node.Has("AREAS.bak.new"));
  }
}

// Deletes one area and lets one operation of the rewrite fail. Each of these failures ends the
// run, with the areas file still holding its old bytes and the area list released.
TEST(RewriteFailures, EachReportsAndLeavesTheAreasFileAlone) {
  const std::string all = CrLf(kAreas);
  const std::string without = CrLf({"; areas", "EchoArea A a", "EchoArea C c"});
  const FailureCase cases[] = {
      Fail(FileOp::kOpen, 1).Ends().Says("", kNotFound),
      Fail(FileOp::kCreate, 1, ".tmp").Ends().WaitsForKey().Says(kWriteProgress, kTempWrite),
      Fail(FileOp::kRead, 1).Ends().WaitsForKey().Says(kWriteProgress, kReadError),
      Fail(FileOp::kRead, 2).Ends().WaitsForKey().Says(kWriteProgress, kReadError),
      Fail(FileOp::kEof, 4).Ends().WaitsForKey().Says(kWriteProgress, kReadError),
      Fail(FileOp::kWrite, 2, ".tmp").Ends().WaitsForKey().Says(kWriteProgress, kTempWrite),
      Fail(FileOp::kClose, 1, ".tmp").Ends().WaitsForKey().Says(kWriteProgress, kTempWrite),
      Fail(FileOp::kRename, 1).Ends().Says(kRenameProgress, kRename).Leaves(without),
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.message + " at " + std::to_string(c.nth));
    Node node;
    RunState run = AreasState(node);
    node.Put(kFile, all);
    // The load runs before the fault is set, so the counts in the table start with the rewrite's
    // own operations and not with the load's.
    ASSERT_TRUE(Completes(LoadAreas, run));
    Delete(run, "EchoArea B b");
    // Clears what the load printed, so the screen check finds the rewrite's texts alone.
    node.console.ClearScreen();
    node.faults.FailOn(c.op, c.nth, c.path_part);
    node.console.Type("x");
    EXPECT_FALSE(Completes(RewriteAreasFile, run));
    ExpectFatal(node, c.progress, c.message);
    EXPECT_EQ(node.console.keys_left(), c.waits_for_key ? 0u : 1u);
    EXPECT_EQ(node.Get(kFile), all);
    if (c.output) {
      // Only the failed rename leaves a file here, and it has to be the finished text without the
      // deleted area, ready to be renamed by hand.
      EXPECT_EQ(node.Get("AREAS.tmp"), *c.output);
    } else {
      EXPECT_FALSE(node.Has("AREAS.tmp"));
    }
    // The areas are released on the failing paths too, before the run ends.
    EXPECT_EQ(run.AreaCount(), 0u);
  }
}

// Paths whose output name would be the areas file itself.
TEST(OwnNames, NeverOverwriteTheAreasFile) {
  struct Case {
    std::string path;
    bool backup_refused;
    bool rewrite_refused;
    std::string sibling;  // another file, at the output name in lower case
  };
  // Replacing the last three characters of AREAS.BAK gives AREAS.bak, which differs from the areas
  // file only in case and is refused. AREAS.TMP meets the same at the rewrite, and the bare names
  // "bak" and "tmp" turn into themselves. A sibling that really stands at the lower-case name has
  // to survive as well.
  const Case cases[] = {
      {"AREAS.BAK", true, false, ""}, {"areas.Bak", true, false, ""},
      {"bak", true, false, ""},       {"AREAS.BAK", true, false, "AREAS.bak"},
      {"AREAS.TMP", false, true, ""}, {"areas.tmp", false, true, ""},
      {"tmp", false, true, ""},       {"AREAS.TMP", false, true, "AREAS.tmp"},
  };
  const std::string all = CrLf(kAreas);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Node node;
    RunState run = AreasState(node, c.path);
    node.Put(c.path, all);
    if (!c.sibling.empty()) node.Put(c.sibling, "sibling");
    node.console.Type("x");
    ASSERT_TRUE(Completes(BackupAreasFile, run));
    // A refused backup is treated like one that could not be created: the run goes on in secure
    // mode, and the rewrite further down still succeeds.
    EXPECT_EQ(run.run_mode, c.backup_refused ? kSecureMode : kNormalMode);
    if (c.backup_refused) {
      ExpectFatal(node, "Backuping " + c.path + "... ",
                  "Cannot backup file " + c.path + "! Forsing Secure mode... ");
    }
    EXPECT_EQ(node.Get(c.path), all);
    ASSERT_TRUE(Completes(LoadAreas, run));
    Delete(run, "EchoArea B b");
    node.console.ClearScreen();
    EXPECT_EQ(Completes(RewriteAreasFile, run), !c.rewrite_refused);
    if (c.rewrite_refused) {
      ExpectFatal(node, "Writing changes to " + DerivedName(c.path, "tmp") + "... ", kTempWrite);
      // The refused rewrite waited for the key typed above before it ended the run.
      EXPECT_EQ(node.console.keys_left(), 0u);
      EXPECT_EQ(node.Get(c.path), all);
    } else {
      EXPECT_EQ(node.Get(c.path), CrLf({"; areas", "EchoArea A a", "EchoArea C c"}));
    }
    if (!c.sibling.empty()) {
      EXPECT_EQ(node.Get(c.sibling), "sibling");
    }
    // Counts the areas file, its backup unless that was refused, and the sibling if there is one.
    // For AREAS.TMP with a sibling that is 2 + 1 = 3, which leaves no room for a forgotten
    // temporary file.
    EXPECT_EQ(FolderEntries(node).size(),
              (c.backup_refused ? 1u : 2u) + (c.sibling.empty() ? 0 : 1));
  }
}

// Links planted at an output name: never written through.
TEST(OwnNames, LinksAtTheOutputNames) {
  struct Case {
    std::string output;
    std::string target;
    bool hard;
  };
  // Each output name is tried with a symbolic link to the areas file, one to an unrelated file,
  // and a hard link to the areas file. The hard link can't be told by its file type, only by
  // sharing the areas file's inode.
  const Case cases[] = {
      {"AREAS.bak", "AREAS.BBS", false}, {"AREAS.bak", "other", false},
      {"AREAS.bak", "AREAS.BBS", true},  {"AREAS.tmp", "AREAS.BBS", false},
      {"AREAS.tmp", "other", false},     {"AREAS.tmp", "AREAS.BBS", true},
  };
  const std::string all = CrLf(kAreas);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output + " -> " + c.target + (c.hard ? " (hard)" : ""));
    Node node;
    RunState run = AreasState(node);
    node.Put(kFile, all);
    node.Put("other", "other");
    const std::string link = node.dir / c.output;
    // A hard link needs the full path of its target, while the symbolic link takes the bare name,
    // which is resolved from the folder the link stands in.
    ASSERT_EQ(c.hard ? ::link((node.dir / c.target).c_str(), link.c_str())
                     : ::symlink(c.target.c_str(), link.c_str()),
              0);
    node.console.Type("x");
    ASSERT_TRUE(Completes(BackupAreasFile, run));
    // A link at the backup name stops only the backup, and one at the temporary name stops only
    // the rewrite.
    bool backup_refused = c.output == "AREAS.bak";
    if (backup_refused) {
      ExpectFatal(node, kBackupProgress, kBackupCreate);
      EXPECT_EQ(run.run_mode, kSecureMode);
    }
    ASSERT_TRUE(Completes(LoadAreas, run));
    Delete(run, "EchoArea B b");
    node.console.ClearScreen();
    bool rewritten = Completes(RewriteAreasFile, run);
    // So the rewrite completes exactly in the cases where the backup was refused, and ends the run
    // in the others.
    EXPECT_EQ(rewritten, backup_refused);
    if (!rewritten) ExpectFatal(node, kWriteProgress, kTempWrite);
    EXPECT_EQ(node.Get("other"), "other");
    // The planted name is still there and still of its kind: it was neither removed nor replaced
    // by a regular file.
    EXPECT_EQ(S_ISLNK(StatOf(link).st_mode), !c.hard);
    EXPECT_EQ(node.Get(kFile), rewritten ? CrLf({"; areas", "EchoArea A a", "EchoArea C c"}) : all);
  }
}

TEST_F(AreasFileTest, ReplaceKeepsPermissionBits) {
  node.Put(kFile, CrLf(kAreas));
  // The rewrite puts a new file in place, so the mode has to be carried over. Under the common
  // umask of 022 a new file would get 0644, and a private one 0600, so 0640 shows that it was
  // copied.
  ASSERT_EQ(::chmod((node.dir / kFile).c_str(), 0640), 0);
  ASSERT_TRUE(Load());
  Delete(run, "EchoArea A a");
  ASSERT_TRUE(Rewrite());
  EXPECT_EQ(node.Get(kFile), CrLf({"; areas", "EchoArea B b", "EchoArea C c"}));
  EXPECT_EQ(StatOf(node.dir / kFile).st_mode & 07777, 0640u);
}

// A rename onto the link's own name would replace the link with a regular file and leave the real
// one stale. The new text therefore has to land at the link's target.
TEST_F(AreasFileTest, LinkedAreasFileKeepsItsLink) {
  MakeDir(node.dir / "real");
  node.Put("real/areas.cfg", Lf(kAreas));
  ASSERT_EQ(::symlink("real/areas.cfg", (node.dir / kFile).c_str()), 0);
  ASSERT_TRUE(Backup());
  ASSERT_TRUE(Load());
  Delete(run, "EchoArea C c");
  ASSERT_TRUE(Rewrite());
  EXPECT_TRUE(S_ISLNK(StatOf(node.dir / kFile).st_mode));
  EXPECT_EQ(node.Get("real/areas.cfg"), Lf({"; areas", "EchoArea A a", "EchoArea B b"}));
  // The backup is named after the link and stands beside it, not in the target's folder, and it
  // holds the target's bytes.
  EXPECT_EQ(node.Get("AREAS.bak"), Lf(kAreas));
  EXPECT_EQ(FolderEntries(node), (Lines{"AREAS.BBS", "AREAS.bak", "real"}));
}

// A line goes only when it equals a deleted line byte for byte. A leading space, another case of
// the keyword or one more character at the end each keep it, although some of these lines name the
// same base.
TEST_F(AreasFileTest, DropsOnlyTheLinesOfDeletedAreas) {
  // The line is 314 characters long, and all of it has to be compared for the deletion to find it.
  const std::string long_area = "EchoArea LONG " + std::string(300, 'l');
  node.Put(kFile, CrLf({"; areas", "EchoArea A a", "EchoArea B b", " EchoArea B b", "ECHOAREA B b",
                        "EchoArea B b2", long_area, "EchoArea C c"}));
  ASSERT_TRUE(Load());
  Delete(run, "EchoArea B b");
  Delete(run, long_area);
  ASSERT_TRUE(Rewrite());
  EXPECT_EQ(node.Get(kFile), CrLf({"; areas", "EchoArea A a", " EchoArea B b", "ECHOAREA B b",
                                   "EchoArea B b2", "EchoArea C c"}));
}

// Equal lines can't be told apart in the file, so they stay as long as any area on the list still
// has that text. With two DUP lines, one deletion leaves both in place and the second removes
// both.
TEST_F(AreasFileTest, DuplicateLinesGoOnlyWithTheirLastArea) {
  struct Case {
    int deletions;
    Lines result;
  };
  const Case cases[] = {
      {0, {"EchoArea DUP d", "EchoArea X x", "EchoArea DUP d"}},
      {1, {"EchoArea DUP d", "EchoArea X x", "EchoArea DUP d"}},
      {2, {"EchoArea X x"}},
  };
  for (const Case& c : cases) {
    Node n;
    RunState state = AreasState(n);
    n.Put(kFile, CrLf({"EchoArea DUP d", "EchoArea X x", "EchoArea DUP d"}));
    ASSERT_TRUE(Completes(LoadAreas, state));
    for (int i = 0; i < c.deletions; ++i) Delete(state, "EchoArea DUP d");
    ASSERT_TRUE(Completes(RewriteAreasFile, state));
    EXPECT_EQ(n.Get(kFile), CrLf(c.result)) << c.deletions << " deleted";
  }
}

// The rewrite works on the file as it stands then, not on the text loaded earlier. The line for B
// gained " -0 " in the meantime and no longer equals the deleted one, so it is kept, as are the
// lines added.
TEST_F(AreasFileTest, LinesWrittenByAnotherProgramAfterLoadingSurvive) {
  node.Put(kFile, CrLf(kAreas));
  ASSERT_TRUE(Load());
  Delete(run, "EchoArea B b");
  // Another program appends an area and changes one the operator deleted.
  node.Put(kFile, CrLf({"; areas", "EchoArea A a", "EchoArea B b -0 ", "EchoArea C c",
                        "EchoArea NEW n", "; added"}));
  ASSERT_TRUE(Rewrite());
  EXPECT_EQ(node.Get(kFile), CrLf({"; areas", "EchoArea A a", "EchoArea B b -0 ", "EchoArea C c",
                                   "EchoArea NEW n", "; added"}));
}

TEST(WholeRun, BackupLoadRewriteInOrder) {
  Node node;
  node.Put("zelvane.ctl", CrLf({"Squish AREAS.BBS"}));
  node.Put(kFile, Lf(kAreas));
  // Escape on the list is the only key. The areas file is still rewritten on the way out, with the
  // same bytes.
  node.console.Type("\x1b");
  EXPECT_EQ(node.Run(), 0);
  EXPECT_EQ(node.Get("AREAS.bak"), Lf(kAreas));
  EXPECT_EQ(node.Get(kFile), Lf(kAreas));
  EXPECT_FALSE(node.Has("AREAS.tmp"));
  const std::string& said = node.console.transcript();
  size_t at = 0;
  // Every search starts where the one before matched, so the lines have to appear in this order,
  // though other text may stand between them.
  for (const char* line :
       {"Reading zelvane.ctl... Done.\n", "Backuping AREAS.BBS... Done.\n",
        "Reading AREAS.BBS... Done.\n", "Writing changes to AREAS.tmp... Done.\n",
        "Renaming AREAS.tmp to AREAS.BBS... Done.\n", "All OK. Bye.\n"}) {
    at = said.find(line, at);
    ASSERT_NE(at, std::string::npos) << line << " in\n" << said;
  }
}

TEST(WholeRun, AreaDeletedOnTheListLeavesTheFile) {
  Node node;
  node.Put("zelvane.ctl", CrLf({"Squish AREAS.BBS"}));
  // The file has B before A while the list shows A first, so a deletion that went by the order in
  // the file would take the wrong line.
  node.Put(kFile, CrLf({"; areas", "EchoArea B b", "EchoArea A a"}));
  node.Put("a.sqd", "base");
  // The first area (A) off the list.
  TypeDeleteArea(node.console, 1);
  EXPECT_EQ(node.Run(), 0);
  EXPECT_EQ(node.Get(kFile), CrLf({"; areas", "EchoArea B b"}));
  EXPECT_EQ(node.Get("AREAS.bak"), CrLf({"; areas", "EchoArea B b", "EchoArea A a"}));
  // The base goes with its area: the line "EchoArea A a" names a.sqd.
  EXPECT_FALSE(node.Has("a.sqd"));
  EXPECT_EQ(node.console.keys_left(), 0u);
}

TEST(WholeRun, DebugSwitchLeavesTheDiskAlone) {
  Node node;
  node.Put("zelvane.ctl", CrLf({"Squish AREAS.BBS"}));
  node.Put(kFile, CrLf(kAreas));
  // The first key answers the debug pause after the load, and Escape then leaves the list.
  node.console.Type("x\x1b");
  EXPECT_EQ(node.Run({"d"}), 0);
  // Not even a backup appears in the folder.
  EXPECT_EQ(FolderEntries(node), (Lines{"AREAS.BBS", "zelvane.ctl"}));
  const std::string& said = node.console.transcript();
  size_t at = 0;
  for (const char* line :
       {"Debug mode - no changes write.\nReading AREAS.BBS... Done.\n"
        "Debug mode. Press any key to continue.\n",
        "Debug mode - no changes write.\nDebug mode - no changes write.\n", "All OK. Bye.\n"}) {
    at = said.find(line, at);
    ASSERT_NE(at, std::string::npos) << line << " in\n" << said;
  }
}

// The list comes up without waiting for the disk: the backup is synced once,
// after the load and before the first change (the replace, then the erases).
TEST(WholeRun, TheBackupIsSyncedAfterTheLoadAndBeforeTheFirstChange) {
  Node node;
  node.Put("zelvane.ctl", CrLf({"Squish AREAS.BBS"}));
  node.Put(kFile, CrLf({"; areas", "EchoArea B b", "EchoArea A a"}));
  node.Put("a.sqd", "base");
  TypeDeleteArea(node.console, 1);
  node.faults.RecordOperations();
  EXPECT_EQ(node.Run(), 0);
  const std::vector<FileOperation>& ops = node.faults.recorded();
  // Gives the index of the nth operation of this kind on this path, or ops.size() when there are
  // fewer. The count goes down only on a full match, because the comparisons before it cut the
  // test short.
  const auto first = [&ops](FileOp op, const std::string& path, size_t nth = 1) {
    for (size_t i = 0; i < ops.size(); ++i) {
      if (ops[i].op == op && ops[i].path == path && --nth == 0) return i;
    }
    return ops.size();
  };
  const size_t sync = first(FileOp::kSync, "AREAS.bak");
  ASSERT_LT(sync, ops.size());
  // An index equal to ops.size() means no second sync took place.
  EXPECT_EQ(first(FileOp::kSync, "AREAS.bak", 2), ops.size());
  EXPECT_LT(first(FileOp::kOpen, kFile, 2), sync);
  EXPECT_LT(sync, first(FileOp::kRename, kFile));
  EXPECT_LT(sync, first(FileOp::kErase, "a.sqd"));
  // Needed besides the order check above: an erase that never happened would have the index
  // ops.size() and pass as later than the sync.
  EXPECT_LT(first(FileOp::kErase, "a.sqd"), ops.size());
}

// A backup that is the copy already stays as it is: a run that only looks
// makes no file at its start. Any difference (a byte, the length, the mode)
// writes it anew; either way it is synced before the first change.
TEST(WholeRun, ABackupThatIsTheCopyAlreadyStays) {
  const std::string all = CrLf({"; areas", "EchoArea B b", "EchoArea A a"});
  struct Case {
    const char* name;
    std::string bak;
    mode_t mode;
    bool written;
  };
  // The second case keeps the length and changes only the first byte, the third is one byte short,
  // and the fourth has equal bytes with a different mode, so each shows that its own comparison is
  // made.
  const Case cases[] = {
      {"the same", all, 0644, false},
      {"a byte", "X" + all.substr(1), 0644, true},
      {"shorter", all.substr(1), 0644, true},
      {"the mode", all, 0600, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node node;
    node.Put("zelvane.ctl", CrLf({"Squish AREAS.BBS"}));
    node.Put(kFile, all);
    node.Put("AREAS.bak", c.bak);
    // Both modes are set outright, since those given by Put would depend on the umask of whoever
    // runs the tests.
    ASSERT_EQ(::chmod((node.dir / kFile).c_str(), 0644), 0);
    ASSERT_EQ(::chmod((node.dir / "AREAS.bak").c_str(), c.mode), 0);
    node.console.Type("\x1b");
    node.faults.RecordOperations();
    EXPECT_EQ(node.Run(), 0);
    const std::vector<FileOperation>& ops = node.faults.recorded();
    const auto has = [&ops](FileOp op, const std::string& path) {
      return std::any_of(ops.begin(), ops.end(),
                         [&](const FileOperation& o) { return o.op == op && o.path == path; });
    };
    // A new copy always goes through this name, so its creation tells whether the backup was
    // written or left standing.
    EXPECT_EQ(has(FileOp::kCreate, "AREAS.bak.new"), c.written);
    // The sync is made under the final name in both situations. A backup found to be right may
    // still not have reached the disk, and the rewrite that follows depends on it.
    EXPECT_TRUE(has(FileOp::kSync, "AREAS.bak"));
    EXPECT_EQ(node.Get("AREAS.bak"), all);
    struct stat st;
    ASSERT_EQ(::stat((node.dir / "AREAS.bak").c_str(), &st), 0);
    // Holds for the last case as well, where the backup began with 0600 and takes the areas file's
    // mode by being written anew.
    EXPECT_EQ(st.st_mode & 07777, 0644u);
  }
}

// The backup is whole and in place, under its own name, when the backup step
// returns: before the first change on disk. Debug mode makes none.
TEST_F(AreasFileTest, BackupIsInPlaceBeforeAnyChange) {
  node.Put(kFile, CrLf(kAreas));
  node.Put("AREAS.bak", "old");
  ASSERT_TRUE(Backup());
  EXPECT_EQ(node.Get("AREAS.bak"), CrLf(kAreas));
  EXPECT_EQ(FolderEntries(node), (Lines{"AREAS.BBS", "AREAS.bak"}));
  ASSERT_TRUE(Load());
  ASSERT_TRUE(Rewrite());
  // The rewrite leaves the backup alone, so it still holds the text from before the run's changes.
  EXPECT_EQ(node.Get("AREAS.bak"), CrLf(kAreas));

  // A second node, because the first already has a backup that would hide one made in debug mode.
  Node debug;
  RunState quiet = AreasState(debug);
  debug.Put(kFile, CrLf(kAreas));
  quiet.run_mode = kDebugMode;
  ASSERT_TRUE(Completes(BackupAreasFile, quiet));
  EXPECT_EQ(FolderEntries(debug), (Lines{"AREAS.BBS"}));
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The areas file with a second hard link in etc/: the replace gives the
// areas file a new inode, and the other name keeps the old text.
struct LinkedNode {
  // Sets up two areas of which only AAA has a base. No area line names zzz.sqd, which gives the
  // runs over dead bases something to find.
  LinkedNode() {
    node.Put("zelvane.ctl", CrLf({"Squish areas.cfg", "Echo echo", "Trash trash"}));
    node.Put("areas.cfg", CrLf(kLinkedAreas));
    MakeDir(node.dir / "etc");
    EXPECT_EQ(::link((node.dir / "areas.cfg").c_str(), (node.dir / "etc/areas.cfg").c_str()), 0);
    MakeDir(node.dir / "echo");
    node.Put("echo/aaa.sqd", "a");
    node.Put("echo/zzz.sqd", "dead");
  }
  // The two links counted are areas.cfg and etc/areas.cfg.
  static constexpr const char* kWarning =
      "areas.cfg has 2 hard links; only this name gets the new text";
  static inline const Lines kLinkedAreas = {"EchoArea AAA echo/aaa", "EchoArea BBB echo/bbb"};
  Node node;
};

TEST(LinkedAreasFile, ADeletionSaysSoBeforeItsFirstChange) {
  LinkedNode t;
  std::string out;
  std::string err;
  EXPECT_EQ(t.node.Command({"--delete", "AAA"}, &out, &err), 0);
  // The warning first, before the deletion's own lines.
  EXPECT_THAT(err, ::testing::StartsWith(std::string("zelvane: ") + LinkedNode::kWarning +
                                         "\nzelvane: deleted AAA\n"));
  EXPECT_EQ(t.node.Get("areas.cfg"), CrLf({"EchoArea BBB echo/bbb"}));
  // The replace renames a new file over one name only. The old inode lives on under etc/ with both
  // lines, which is just what the warning tells the operator.
  EXPECT_EQ(t.node.Get("etc/areas.cfg"), CrLf(LinkedNode::kLinkedAreas));
}

// The warning belongs to replacing the areas file, so runs that list, deal with dead bases or only
// try out a deletion have to stay silent about the link count.
TEST(LinkedAreasFile, RunsThatReplaceNothingSayNothing) {
  const Lines runs[] = {{"--list"},
                        {"--dead"},
                        {"--erase-dead", "--min-age", "0"},
                        {"--erase-dead", "--dry-run"},
                        {"--trash-list"},
                        {"--delete", "AAA", "--dry-run"}};
  for (const Lines& args : runs) {
    SCOPED_TRACE(args[0] + " " + args.back());
    // A fresh node for each run, so that what one command does to the folder can't affect the
    // next.
    LinkedNode t;
    std::string out;
    std::string err;
    EXPECT_EQ(t.node.Command(args, &out, &err), 0) << err;
    EXPECT_FALSE(Has(err, "hard links")) << err;
  }
  LinkedNode t;
  // Debug mode replaces nothing either; the two keys pass its pause and then leave the list.
  t.node.console.Type("x");
  t.node.console.Key(kEsc);
  EXPECT_EQ(t.node.Run({"d"}), 0);
  EXPECT_FALSE(Has(t.node.console.transcript(), "hard links"));
}

// The screen's row 25 as the list's first key finds it.
class FirstKeyConsole : public ScriptedConsole {
 public:
  // Takes the row before the key is handed over, since the answer to the key may redraw the
  // screen. Keys read before the full screen is up are passed through, and only the first one
  // after that is recorded.
  uint8_t ReadKey() override {
    if (full_screen() && !seen_) {
      seen_ = true;
      row25_ = screen().RowText(25);
    }
    return ScriptedConsole::ReadKey();
  }
  const std::string& row25() const { return row25_; }

 private:
  bool seen_ = false;
  std::string row25_;
};

// On the list, the warning stands on row 25; with other start-up warnings
// the first found stands there, and the others were said before the list.
TEST(LinkedAreasFile, TheScreenShowsTheWarningOnTheList) {
  struct Case {
    const char* name;
    std::function<void(Node&)> more;
    std::string also_said;
  };
  // Each case adds one more start-up trouble to the hard link. In the last, a folder standing at
  // the backup's name keeps the backup from being made.
  const Case cases[] = {
      {"alone", [](Node&) {}, ""},
      {"with a lock refused", [](Node& n) { n.faults.FailOn(FileOp::kLock, 1); },
       "Warning! Cannot lock areas.cfg. Going on without a lock."},
      {"with no backup", [](Node& n) { MakeDir(n.dir / "areas.bak"); },
       "Cannot backup file areas.cfg! Forsing Secure mode... "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LinkedNode t;
    // The trouble has to be in place before the run starts, as it strikes at the lock or at the
    // backup.
    c.more(t.node);
    FirstKeyConsole console;
    TypeDeleteArea(console, 1);
    EXPECT_EQ(t.node.RunOn(console), 0);
    EXPECT_EQ(console.row25(), std::string("    ") + LinkedNode::kWarning);
    const std::string& said = console.transcript();
    // Both searches give the same position only if the first appearance of the warning is directly
    // followed by the backup's progress line, so it was said before the backup began.
    EXPECT_EQ(said.find(std::string(LinkedNode::kWarning) + "\nBackuping areas.cfg... "),
              said.find(LinkedNode::kWarning))
        << said;
    // Only the text up to the load is searched: the other warning has to be said before the list
    // takes over the screen.
    EXPECT_TRUE(Has(said.substr(0, said.find("Reading areas.cfg")), c.also_said)) << said;
    EXPECT_EQ(t.node.Get("areas.cfg"), CrLf({"EchoArea BBB echo/bbb"}));
    EXPECT_EQ(t.node.Get("etc/areas.cfg"), CrLf(LinkedNode::kLinkedAreas));
  }
}

// ------------------------------------------------- backups on a whole node

const Lines kNodeAreas = {"; areas", "EchoArea AAA echo/aaa", "EchoArea BBB echo/bbb"};

// Puts a control file, two areas, a base for AAA and a base no area names into the node, and
// returns the same node for chaining.
Node& PutBackupNode(Node& node) {
  node.Put("zelvane.ctl", CrLf({"Squish areas.cfg", "Echo echo"}));
  node.Put("areas.cfg", CrLf(kNodeAreas));
  MakeDir(node.dir / "echo");
  node.Put("echo/aaa.sqd", "a");
  node.Put("echo/zzz.sqd", "dead");
  // With no waiting time a lock that is taken is given up on at once, so a test can't stall on it.
  node.faults.set_lock_wait_ms(0);
  return node;
}

bool Holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The backup is as private as the areas file.
TEST(Backup, TakesTheAreasFilesModeAndOwner) {
  for (mode_t mode : {0600, 0640, 0644}) {
    SCOPED_TRACE(mode);
    Node node;
    PutBackupNode(node);
    node.Put("areas.bak", "old");
    // The old backup is open to everyone, so a new one that took over its mode instead of the
    // areas file's would show.
    ASSERT_EQ(::chmod((node.dir / "areas.bak").c_str(), 0666), 0);
    ASSERT_EQ(::chmod((node.dir / "areas.cfg").c_str(), mode), 0);
    // Only root may give a file to another owner, so ownership is set and checked only then. The
    // mode is checked for every user.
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
    EXPECT_EQ(node.Get("areas.bak"), CrLf(kNodeAreas));
  }
}

// With Backups 3 the newest is bak, older ones ba1 and ba2; a run that changes
// nothing pushes none out, and a move that fails leaves every generation.
TEST(Backup, GenerationsMoveBackOnlyForANewCopy) {
  Node node;
  PutBackupNode(node);
  node.Put("zelvane.ctl", CrLf({"Squish areas.cfg", "Echo echo", "Backups 3"}));
  struct Step {
    std::string areas;  // the areas file before the run
    bool fail_move;     // the move of ba1 to ba2 fails
    std::string bak, ba1, ba2;
  };
  const Step steps[] = {
      {"v1\n", false, "v1\n", "", ""},        {"v2\n", false, "v2\n", "v1\n", ""},
      {"v2\n", false, "v2\n", "v1\n", ""},    {"v3\n", false, "v3\n", "v2\n", "v1\n"},
      {"v4\n", true, "v3\n", "v2\n", "v1\n"}, {"v4\n", false, "v4\n", "v3\n", "v2\n"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.areas + (step.fail_move ? " (a move fails)" : ""));
    node.Put("areas.cfg", step.areas);
    // Fails the first rename onto ba2. The fault strikes once, so the next step, with the same
    // text, can make its moves.
    if (step.fail_move) node.faults.FailOn(FileOp::kRename, 1, "ba2");
    ScriptedConsole console;
    console.Key(kEsc);
    // The run ends with 0 even when a move failed: losing the new backup is reported but does not
    // stop the run.
    ASSERT_EQ(node.RunOn(console), 0);
    EXPECT_EQ(Holds(console.transcript(), "Disk error or out of free space"), step.fail_move)
        << console.transcript();
    EXPECT_EQ(node.Get("areas.bak"), step.bak);
    EXPECT_EQ(node.Has("areas.ba1") ? node.Get("areas.ba1") : "", step.ba1);
    EXPECT_EQ(node.Has("areas.ba2") ? node.Get("areas.ba2") : "", step.ba2);
    // Three generations are bak, ba1 and ba2, so the oldest is overwritten and never moved on to a
    // fourth name.
    EXPECT_FALSE(node.Has("areas.ba3"));
    EXPECT_FALSE(node.Has("areas.bak.new"));
  }
}

}  // namespace
}  // namespace zelvane
