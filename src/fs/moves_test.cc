// Moves that never replace: within a file system, across one (a real second
// device where the machine has one, and a copy forced through the fault
// plan), and every failed step leaving the file where it was.
#include "fs/moves.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "testing/fault_script.h"
#include "testing/fixture.h"
#include "testing/other_device.h"

namespace zelvane {
namespace {

// Where the target folder is, and how the move gets there.
enum class Way { kSameFileSystem, kForcedCopy, kOtherDevice };

struct Place {
  TempDir dir;
  FaultScript faults;
  Files files{dir.path(), "/", &faults};
  OtherDevice other{dir.path()};
  std::string from;
  std::string to;
  FolderHandle trash;

  // False when the machine has no second device for kOtherDevice.
  bool Ready(Way way) {
    from = dir / "a.sqd";
    WriteFile(from, "message base");
    ::chmod(from.c_str(), 0640);
    const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ::utimensat(AT_FDCWD, from.c_str(), old, 0);
    std::string folder = dir / "trash";
    if (way == Way::kOtherDevice) {
      if (other.path().empty()) return false;
      folder = other.path() + "/trash";
    }
    if (way == Way::kForcedCopy) faults.FailOn(FileOp::kRename, 1, "a.sqd", EXDEV);
    MakeDir(folder);
    to = folder + "/a.sqd";
    return HoldFolderAt(files, folder, &trash);
  }
  // Moves `path` to that name in the trash folder.
  bool Move(const std::string& path, const std::string& name) {
    return MoveNoReplaceBelow(files, path, trash, name) == MoveResult::kMoved;
  }
};

const Way kWays[] = {Way::kSameFileSystem, Way::kForcedCopy, Way::kOtherDevice};

const char* NameOf(Way way) {
  switch (way) {
    case Way::kSameFileSystem:
      return "same file system";
    case Way::kForcedCopy:
      return "copy forced";
    case Way::kOtherDevice:
      return "another device";
  }
  return "";
}

TEST(MoveNoReplace, TheFileArrivesWholeWithItsBitsAndTime) {
  for (Way way : kWays) {
    SCOPED_TRACE(NameOf(way));
    Place p;
    if (!p.Ready(way)) continue;
    ASSERT_TRUE(p.Move(p.from, "a.sqd")) << p.files.error();
    EXPECT_FALSE(FileExists(p.from));
    EXPECT_EQ(ReadFile(p.to), "message base");
    struct stat st;
    ASSERT_EQ(::stat(p.to.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
  }
}

TEST(MoveNoReplace, ALinkMovesAsALink) {
  for (Way way : kWays) {
    SCOPED_TRACE(NameOf(way));
    Place p;
    if (!p.Ready(way)) continue;
    const std::string link = p.dir / "a.sqi";
    ASSERT_EQ(::symlink("a.sqd", link.c_str()), 0);
    if (way == Way::kForcedCopy) p.faults.FailOn(FileOp::kRename, 1, "a.sqi", EXDEV);
    const std::string to = p.to.substr(0, p.to.size() - 1) + "i";
    ASSERT_TRUE(p.Move(link, "a.sqi"));
    EXPECT_FALSE(FileExists(link));
    std::vector<char> target(16);
    ASSERT_EQ(::readlink(to.c_str(), target.data(), target.size()), 5);
    EXPECT_EQ(std::string(target.data(), 5), "a.sqd");
    EXPECT_EQ(ReadFile(p.from), "message base");
  }
}

TEST(MoveNoReplace, ANameTakenIsNeverReplaced) {
  for (Way way : kWays) {
    SCOPED_TRACE(NameOf(way));
    Place p;
    if (!p.Ready(way)) continue;
    WriteFile(p.to, "moved earlier");
    EXPECT_FALSE(p.Move(p.from, "a.sqd"));
    EXPECT_EQ(p.files.error(), EEXIST);
    EXPECT_EQ(ReadFile(p.from), "message base");
    EXPECT_EQ(ReadFile(p.to), "moved earlier");
  }
}

// Each step of a move failed in turn: the file stays whole where it was, and
// nothing is left at the new name.
TEST(MoveNoReplace, EveryFailedStepLeavesTheFileWhereItWas) {
  struct Step {
    const char* name;
    Way way;
    FileOp op;
    int nth;
    const char* path_part;  // of the original, or of the trash
  };
  std::vector<Step> steps = {{"the rename", Way::kSameFileSystem, FileOp::kRename, 1, "a.sqd"}};
  for (Way way : {Way::kForcedCopy, Way::kOtherDevice}) {
    const std::vector<Step> copy = {
        {"the read", way, FileOp::kOpen, 1, "a.sqd"},
        {"the create", way, FileOp::kCreate, 1, "trash"},
        {"a write", way, FileOp::kWrite, 1, "trash"},
        {"the file's sync", way, FileOp::kClose, 1, "trash"},
        {"the folder's sync", way, FileOp::kClose, 2, "trash"},
        {"the original's erase", way, FileOp::kErase, 1, "a.sqd"},
    };
    steps.insert(steps.end(), copy.begin(), copy.end());
  }
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(NameOf(step.way)) + ": " + step.name);
    Place p;
    if (!p.Ready(step.way)) continue;
    p.faults.FailOn(step.op, step.nth, step.path_part, ENOSPC);
    EXPECT_FALSE(p.Move(p.from, "a.sqd"));
    EXPECT_EQ(p.files.error(), ENOSPC);
    EXPECT_EQ(ReadFile(p.from), "message base");
    EXPECT_FALSE(FileExists(p.to));
  }
}

// A pipe has nothing a copy could keep: across file systems it stays, and
// the move says why.
TEST(MoveNoReplace, APipeAcrossFileSystemsStaysAsItIs) {
  for (Way way : {Way::kForcedCopy, Way::kOtherDevice}) {
    SCOPED_TRACE(NameOf(way));
    Place p;
    if (!p.Ready(way)) continue;
    ASSERT_EQ(::unlink(p.from.c_str()), 0);
    ASSERT_EQ(::mkfifo(p.from.c_str(), 0600), 0);
    EXPECT_EQ(MoveNoReplaceBelow(p.files, p.from, p.trash, "a.sqd"), MoveResult::kNotRegular);
    struct stat st;
    ASSERT_EQ(::lstat(p.from.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_FALSE(FileExists(p.to));
  }
}

// Below a held folder each folder is reached from the one above it: a link
// or a file where a folder is expected fails the move, whichever way it
// would go, and nothing reaches the folder a link leads to.
TEST(MoveNoReplaceBelow, NeverThroughALinkNorIntoAFile) {
  struct Case {
    const char* name;
    const char* below;  // the move's path below the trash
    std::function<void(Place&)> plant;
  };
  const Case cases[] = {
      {"a link in the trash", "x/a.sqd",
       [](Place& p) {
         ASSERT_EQ(::symlink((p.dir / "elsewhere").c_str(), (p.trash.path() + "/x").c_str()), 0);
       }},
      {"a link deeper down", "x/y/z/a.sqd",
       [](Place& p) {
         MakeDir(p.trash.path() + "/x");
         ASSERT_EQ(::symlink((p.dir / "elsewhere").c_str(), (p.trash.path() + "/x/y").c_str()), 0);
       }},
      {"a link that leads nowhere", "x/a.sqd",
       [](Place& p) { ASSERT_EQ(::symlink("none", (p.trash.path() + "/x").c_str()), 0); }},
      {"a file", "x/y/a.sqd",
       [](Place& p) {
         MakeDir(p.trash.path() + "/x");
         WriteFile(p.trash.path() + "/x/y", "");
       }},
      {"a way out by ..", "../elsewhere/a.sqd", [](Place&) {}},
  };
  for (Way way : kWays) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(NameOf(way)) + ": " + c.name);
      Place p;
      if (!p.Ready(way)) continue;
      MakeDir(p.dir / "elsewhere");
      c.plant(p);
      EXPECT_EQ(MoveNoReplaceBelow(p.files, p.from, p.trash, c.below), MoveResult::kFailed);
      EXPECT_EQ(p.files.error(), c.below[0] == '.' ? EINVAL : ENOTDIR);
      EXPECT_EQ(ReadFile(p.from), "message base");
      EXPECT_TRUE(std::filesystem::is_empty(p.dir / "elsewhere"));
    }
  }
}

// What the trash's runs make is their user's alone, whatever the umask.
TEST(MoveNoReplaceBelow, EveryFolderMadeIs0700) {
  const mode_t umask_before = ::umask(0);
  TempDir dir;
  Files files(dir.path());
  ASSERT_TRUE(MakeFolderChain(files, dir / "a/b/trash"));
  FolderHandle trash;
  FolderHandle run;
  ASSERT_TRUE(HoldFolderAt(files, dir / "a/b/trash", &trash));
  ASSERT_TRUE(MakeHeldFolder(files, trash, "run", &run));
  WriteFile(dir / "f.sqd", "f");
  EXPECT_EQ(MoveNoReplaceBelow(files, dir / "f.sqd", run, "c/d/f.sqd"), MoveResult::kMoved);
  ::umask(umask_before);
  EXPECT_EQ(ReadFile(dir / "a/b/trash/run/c/d/f.sqd"), "f");
  for (const char* made :
       {"a", "a/b", "a/b/trash", "a/b/trash/run", "a/b/trash/run/c", "a/b/trash/run/c/d"}) {
    struct stat st;
    ASSERT_EQ(::lstat((dir / made).c_str(), &st), 0) << made;
    EXPECT_EQ(st.st_mode & 07777, 0700u) << made;
  }
}

// The trash is opened once, through the link that names it; the run's
// folder is never a link.
TEST(MakeHeldFolder, TheTrashMayBeALinkItsRunFolderNot) {
  TempDir dir;
  FaultScript faults;
  Files files(dir.path(), "/", &faults);
  MakeDir(dir / "real");
  ASSERT_EQ(::symlink("real", (dir / "trash").c_str()), 0);
  FolderHandle trash;
  FolderHandle run;
  ASSERT_TRUE(HoldFolderAt(files, dir / "trash", &trash));
  ASSERT_TRUE(MakeHeldFolder(files, trash, "run", &run));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "real/run"));
  EXPECT_FALSE(MakeHeldFolder(files, trash, "run", &run));
  EXPECT_EQ(files.error(), EEXIST);
  // A link put in place of the folder between its making and its opening.
  MakeDir(dir / "elsewhere");
  faults.Before(FileOp::kOpen, 1, "trash/next", [&dir] {
    ASSERT_EQ(::rmdir((dir / "real/next").c_str()), 0);
    ASSERT_EQ(::symlink("../elsewhere", (dir / "real/next").c_str()), 0);
  });
  FolderHandle next;
  EXPECT_FALSE(MakeHeldFolder(files, trash, "next", &next));
  EXPECT_EQ(files.error(), ENOTDIR);
  EXPECT_FALSE(next.held());
}

TEST(MakeFolderChain, MakesEachMissingFolderAndStopsAtAFile) {
  TempDir dir;
  Files files(dir.path());
  EXPECT_TRUE(MakeFolderChain(files, dir / "a/b/c"));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "a/b/c"));
  EXPECT_TRUE(MakeFolderChain(files, dir / "a/b"));
  WriteFile(dir / "f", "x");
  EXPECT_FALSE(MakeFolderChain(files, dir / "f/g"));
  EXPECT_EQ(files.error(), ENOTDIR);
  EXPECT_FALSE(MakeNewFolder(files, dir / "a"));
  EXPECT_EQ(files.error(), EEXIST);
}

TEST(EntriesBelow, EveryEntryButFoldersInNameOrderLinksNotFollowed) {
  TempDir dir;
  FaultScript faults;
  Files files(dir.path(), "/", &faults);
  MakeDir(dir / "t/b/c");
  WriteFile(dir / "t/z", "");
  WriteFile(dir / "t/b/c/y", "");
  ASSERT_EQ(::symlink("b", (dir / "t/a").c_str()), 0);
  std::vector<std::string> paths;
  ASSERT_TRUE(EntriesBelow(files, dir / "t", &paths));
  EXPECT_EQ(paths, (std::vector<std::string>{dir / "t/a", dir / "t/b/c/y", dir / "t/z"}));
  EXPECT_TRUE(EntriesBelow(files, dir / "none", &paths));
  EXPECT_TRUE(paths.empty());
  faults.FailOn(FileOp::kList, 1, "t/b", EIO);
  EXPECT_FALSE(EntriesBelow(files, dir / "t", &paths));
  EXPECT_EQ(files.error(), EIO);
  EXPECT_TRUE(paths.empty());
  // A listing cut short part way is no listing either, as for Files'
  // own listings: the folder's name and the reason come back.
  faults.FailOn(FileOp::kListEntry, 2, "t/b/c", EIO);
  EXPECT_FALSE(EntriesBelow(files, dir / "t", &paths));
  EXPECT_EQ(files.error(), EIO);
  EXPECT_EQ(files.failure().file, dir / "t/b/c");
  EXPECT_TRUE(paths.empty());
  // Nor is the folder itself reached through a link.
  EXPECT_FALSE(EntriesBelow(files, dir / "t/a", &paths));
  EXPECT_EQ(files.error(), ENOTDIR);
}

}  // namespace
}  // namespace zelvane
