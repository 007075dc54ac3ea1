// The trash through whole runs: every erase (Del, --delete, the screen's
// purge, --erase-dead) moves the file below the run's own folder with a copy
// of the backup; a move that fails leaves the file where it was and is said;
// --trash-list shows what the trash holds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "areas/gate.h"
#include "terminal/console.h"
#include "testing/fixture.h"
#include "testing/other_device.h"

namespace zelvane {
namespace {

using Lines = std::vector<std::string>;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::string RealPath(const std::string& path) {
  char real[PATH_MAX];
  return ::realpath(path.c_str(), real) != nullptr ? real : path;
}

// A node with areas AAA and BBB, AAA's two base files, BBB's one, a dead
// base ZZZ and a backup from an earlier run.
struct TrashNode {
  explicit TrashNode(const std::string& trash = "trash") {
    node.Put("zelvane.ctl", CrLf({"Squish areas.cfg", "Echo echo", "Trash " + trash}));
    node.Put("areas.cfg", CrLf({"EchoArea AAA echo/aaa", "EchoArea BBB echo/bbb"}));
    node.Put("areas.bak", "an earlier backup");
    MakeDir(node.dir / "echo");
    node.Put("echo/aaa.sqd", "aaa.sqd");
    node.Put("echo/aaa.sqi", "aaa.sqi");
    node.Put("echo/bbb.sqd", "bbb.sqd");
    node.Put("echo/zzz.sqd", "zzz.sqd");
    trash_dir = trash[0] == '/' ? trash : node.dir / trash;
  }
  // Deletes AAA on the screen or by --delete, where a file that stays ends
  // the command with status 3; what the run said, and --delete's standard
  // output in *out.
  std::string DeleteAaaKeepingAFile(bool screen, std::string* out) {
    std::string said;
    if (screen) {
      TypeDeleteArea(node.console, 1);
      EXPECT_EQ(node.Run(), 0);
      return node.console.transcript();
    }
    EXPECT_EQ(node.Command({"--delete", "AAA"}, out, &said), 3);
    return said;
  }
  // The run folders of the trash, in name order.
  Lines RunFolders() const {
    Lines folders;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(trash_dir, ec)) {
      if (IsTrashRunName(e.path().filename().string())) folders.push_back(e.path().string());
    }
    std::sort(folders.begin(), folders.end());
    return folders;
  }
  // Where a file of the echo folder lands below a run folder.
  std::string Below(const std::string& run_folder, const std::string& name) const {
    return run_folder + RealPath(node.dir / "echo") + "/" + name;
  }
  // The entries of that name in the trash, at any depth.
  Lines InTrash(const std::string& name) const {
    Lines found;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(trash_dir, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (it->path().filename() == name) found.push_back(it->path().string());
    }
    return found;
  }

  Node node;
  std::string trash_dir;
};

struct Way {
  const char* name;
  std::function<int(Node&, std::string*)> run;
  Lines moved;  // files of the echo folder
};

const Way kWays[] = {
    {"--delete",
     [](Node& n, std::string* said) {
       std::string out;
       return n.Command({"--delete", "AAA"}, &out, said);
     },
     {"aaa.sqd", "aaa.sqi"}},
    {"Del on the screen",
     [](Node& n, std::string* said) {
       TypeDeleteArea(n.console, 1);
       const int code = n.Run();
       *said = n.console.transcript();
       return code;
     },
     {"aaa.sqd", "aaa.sqi"}},
    {"the screen's purge",
     [](Node& n, std::string* said) {
       n.console.Key(kEsc);
       const int code = n.Run({"p"});
       *said = n.console.transcript();
       return code;
     },
     {"zzz.sqd"}},
    {"--erase-dead",
     [](Node& n, std::string* said) {
       std::string out;
       return n.Command({"--erase-dead", "--min-age", "0"}, &out, said);
     },
     {"zzz.sqd"}},
};

TEST(Trash, EveryEraseMovesTheFileBelowTheRunsFolderBesideItsBackup) {
  for (const Way& way : kWays) {
    SCOPED_TRACE(way.name);
    TrashNode t;
    std::string said;
    ASSERT_EQ(way.run(t.node, &said), 0) << said;
    EXPECT_FALSE(Has(said, "cannot")) << said;
    const Lines folders = t.RunFolders();
    ASSERT_EQ(folders.size(), 1u);
    for (const std::string& name : way.moved) {
      EXPECT_FALSE(t.node.Has("echo/" + name)) << name;
      EXPECT_EQ(ReadFile(t.Below(folders[0], name)), name);
    }
    EXPECT_EQ(t.node.Get("echo/bbb.sqd"), "bbb.sqd");
    // That run's backup: the one it made, or the one it found.
    EXPECT_EQ(ReadFile(folders[0] + "/areas.bak"), t.node.Get("areas.bak"));
  }
}

// Runs that erase nothing make no folder in the trash.
TEST(Trash, ARunThatErasesNothingLeavesTheTrashAlone) {
  TrashNode t;
  t.node.console.Key(kEsc);
  ASSERT_EQ(t.node.Run(), 0);
  std::string out;
  std::string err;
  ASSERT_EQ(t.node.Command({"--delete", "AAA", "--dry-run"}, &out, &err), 0);
  EXPECT_FALSE(t.node.Has("trash"));
}

TEST(Trash, AcrossFileSystemsTheFileIsCopiedWholeThenErased) {
  OtherDevice other(std::filesystem::temp_directory_path().string());
  for (bool forced : {false, true}) {
    SCOPED_TRACE(forced ? "a copy forced" : "the trash on another device");
    if (!forced && other.path().empty()) continue;
    TrashNode t(forced ? "trash" : other.path() + "/trash");
    ASSERT_EQ(::chmod((t.node.dir / "echo/aaa.sqd").c_str(), 0604), 0);
    const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (t.node.dir / "echo/aaa.sqd").c_str(), old, 0), 0);
    if (forced) {
      t.node.faults.FailOn(FileOp::kRename, 1, "aaa.sqd", EXDEV);
      t.node.faults.FailOn(FileOp::kRename, 1, "aaa.sqi", EXDEV);
    }
    std::string out;
    std::string err;
    ASSERT_EQ(t.node.Command({"--delete", "AAA"}, &out, &err), 0) << err;
    const Lines folders = t.RunFolders();
    ASSERT_EQ(folders.size(), 1u);
    struct stat st;
    ASSERT_EQ(::stat(t.Below(folders[0], "aaa.sqd").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
    EXPECT_EQ(ReadFile(t.Below(folders[0], "aaa.sqi")), "aaa.sqi");
    EXPECT_FALSE(t.node.Has("echo/aaa.sqd"));
    EXPECT_FALSE(t.node.Has("echo/aaa.sqi"));
    // The commands print what left, as found.
    EXPECT_EQ(out, t.node.dir / "echo/aaa.sqd\n" + t.node.dir / "echo/aaa.sqi\n");
  }
}

// A trash that is full or cannot be written: the files stay where they
// were, each is said, the deletion still ends (its lines gone, the bases
// left for the purge) with status 3, and no half-made run folder is left.
TEST(Trash, AFailedMoveLeavesTheFileWhereItWasAndSaysSo) {
  struct Case {
    const char* name;
    std::function<void(TrashNode&)> set;
    Lines stay;
    std::string reason;
    bool run_folder_left;
  };
  const Case cases[] = {
      {"the trash is a file",
       [](TrashNode& t) { t.node.Put("trash", "a file"); },
       {"aaa.sqd", "aaa.sqi"},
       "Not a directory",
       false},
      // Each of the three tries at the run's folder fails: the record of
      // the removed line's, then each file's.
      {"no room for the run's folder",
       [](TrashNode& t) {
         MakeDir(t.trash_dir);
         for (int i = 0; i < 3; ++i) t.node.faults.FailOn(FileOp::kCreate, 1, "trash", ENOSPC);
       },
       {"aaa.sqd", "aaa.sqi"},
       "No space left on device",
       false},
      {"no room for the backup's copy",
       [](TrashNode& t) {
         for (int i = 0; i < 3; ++i) t.node.faults.FailOn(FileOp::kWrite, 1, "trash", ENOSPC);
       },
       {"aaa.sqd", "aaa.sqi"},
       "No space left on device",
       false},
      {"no room for one file's copy",
       [](TrashNode& t) {
         t.node.faults.FailOn(FileOp::kRename, 1, "aaa.sqd", EXDEV);
         t.node.faults.FailOn(FileOp::kWrite, 1, "aaa.sqd", ENOSPC);
       },
       {"aaa.sqd"},
       "No space left on device",
       true},
      {"the original cannot go",
       [](TrashNode& t) {
         t.node.faults.FailOn(FileOp::kRename, 1, "aaa.sqi", EXDEV);
         t.node.faults.FailOn(FileOp::kErase, 1, "aaa.sqi", EACCES);
       },
       {"aaa.sqi"},
       "Permission denied",
       true},
  };
  for (const Case& c : cases) {
    for (bool screen : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (screen ? " on the screen" : " by --delete"));
      TrashNode t;
      c.set(t);
      std::string out;
      const std::string said = t.DeleteAaaKeepingAFile(screen, &out);
      for (const std::string& name : c.stay) {
        EXPECT_EQ(t.node.Get("echo/" + name), name);
        EXPECT_EQ(t.InTrash(name), Lines{}) << name;
        EXPECT_TRUE(Has(said, "cannot move " + RealPath(t.node.dir / "echo") + "/" + name +
                                  " to the trash: " + c.reason + "\n"))
            << said;
      }
      EXPECT_EQ(t.node.Get("areas.cfg"), CrLf({"EchoArea BBB echo/bbb"}));
      EXPECT_EQ(t.RunFolders().size(), c.run_folder_left ? 1u : 0u);
      // Without a run folder the removed line has no record either, and that is said.
      EXPECT_EQ(Has(said, "cannot record the removed lines in the trash: " + c.reason),
                !c.run_folder_left)
          << said;
      EXPECT_FALSE(Has(said, "cannot erase")) << said;
      EXPECT_FALSE(Has(said, "Cannot erase")) << said;
    }
  }
}

// --delete says where each file went, on standard error; standard output
// stays the list of what left its place.
TEST(Trash, DeleteSaysWhereEachFileWent) {
  TrashNode t;
  std::string out;
  std::string err;
  ASSERT_EQ(t.node.Command({"--delete", "AAA"}, &out, &err), 0) << err;
  const Lines folders = t.RunFolders();
  ASSERT_EQ(folders.size(), 1u);
  const std::string sqd = t.node.dir / "echo/aaa.sqd";
  const std::string sqi = t.node.dir / "echo/aaa.sqi";
  EXPECT_EQ(out, Lf({sqd, sqi}));
  EXPECT_EQ(err, Lf({"zelvane: deleted AAA",
                     "zelvane: moved " + sqd + " to " + t.Below(folders[0], "aaa.sqd"),
                     "zelvane: moved " + sqi + " to " + t.Below(folders[0], "aaa.sqi")}));
  EXPECT_EQ(ReadFile(t.Below(folders[0], "aaa.sqi")), "aaa.sqi");
}

// The purges go on past a file they cannot move: the screen's as past a
// failed erase, --erase-dead to status 3.
TEST(Trash, APurgeGoesOnPastAFileItCannotMove) {
  for (const Way& way : {kWays[2], kWays[3]}) {
    SCOPED_TRACE(way.name);
    TrashNode t;
    t.node.Put("echo/yyy.sqd", "yyy.sqd");
    t.node.faults.FailOn(FileOp::kRename, 1, "yyy.sqd", EACCES);
    std::string said;
    EXPECT_EQ(way.run(t.node, &said), way.name == kWays[2].name ? 0 : 3);
    EXPECT_TRUE(Has(said, "cannot move " + RealPath(t.node.dir / "echo") +
                              "/yyy.sqd to the trash: Permission denied\n"))
        << said;
    EXPECT_EQ(t.node.Get("echo/yyy.sqd"), "yyy.sqd");
    EXPECT_FALSE(t.node.Has("echo/zzz.sqd"));
    EXPECT_EQ(t.InTrash("zzz.sqd").size(), 1u);
  }
}

// The run's own files are spared as an erase spares them, a link that
// leads to one included; the link stays where it is.
TEST(Trash, TheRunsOwnFilesStayOutOfIt) {
  TrashNode t;
  t.node.Put("areas.cfg", CrLf({"EchoArea OWN echo/own", "EchoArea BBB echo/bbb"}));
  ASSERT_EQ(::symlink("../areas.cfg", (t.node.dir / "echo/own.sqd").c_str()), 0);
  t.node.Put("echo/own.sqi", "own.sqi");
  std::string out;
  std::string err;
  ASSERT_EQ(t.node.Command({"--delete", "OWN"}, &out, &err), 0) << err;
  EXPECT_EQ(t.node.Get("echo/own.sqd"), CrLf({"EchoArea BBB echo/bbb"}));
  EXPECT_EQ(t.InTrash("own.sqd"), Lines{});
  EXPECT_EQ(t.InTrash("own.sqi").size(), 1u);
}

// Each file operation of a deletion into the trash (by copies, as across
// file systems) failed in turn: every base file is whole in exactly one
// place, and a run that says it is done has moved them all.
TEST(Trash, NothingIsLostAtAnyFailedStep) {
  const auto run = [](TrashNode& t, long fail_at, std::string* err) {
    t.node.faults.FailOn(FileOp::kRename, 1, "aaa.sqd", EXDEV);
    t.node.faults.FailOn(FileOp::kRename, 1, "aaa.sqi", EXDEV);
    if (fail_at > 0) t.node.faults.FailNthOperation(fail_at);
    std::string out;
    return t.node.Command({"--delete", "AAA"}, &out, err);
  };
  // The steps of the moves: those of the backup and the rewrite before them
  // have sweeps of their own.
  std::vector<long> steps;
  {
    TrashNode t;
    t.node.faults.RecordOperations();
    std::string err;
    ASSERT_EQ(run(t, 0, &err), 0) << err;
    const std::vector<FileOperation>& ops = t.node.faults.recorded();
    for (size_t i = 0; i < ops.size(); ++i) {
      if (Has(ops[i].path, "trash") || Has(ops[i].path, "/echo/aaa.sq"))
        steps.push_back(static_cast<long>(i) + 1);
    }
  }
  ASSERT_GT(steps.size(), 10u);
  const std::string before = CrLf({"EchoArea AAA echo/aaa", "EchoArea BBB echo/bbb"});
  const std::string after = CrLf({"EchoArea BBB echo/bbb"});
  for (long n : steps) {
    SCOPED_TRACE("operation " + std::to_string(n));
    TrashNode t;
    std::string err;
    const int status = run(t, n, &err);
    const std::string areas = t.node.Get("areas.cfg");
    EXPECT_TRUE(areas == before || areas == after) << areas;
    for (const char* name : {"aaa.sqd", "aaa.sqi"}) {
      const bool in_place = t.node.Has(std::string("echo/") + name);
      Lines copies = t.InTrash(name);
      if (in_place) copies.push_back(t.node.dir / "echo/" + name);
      ASSERT_EQ(copies.size(), 1u) << name << "\n" << err;
      EXPECT_EQ(ReadFile(copies[0]), name);
      if (status == 0) {
        EXPECT_FALSE(in_place) << name;
      }
    }
    EXPECT_EQ(t.node.Get("echo/bbb.sqd"), "bbb.sqd");
  }
}

// What a run makes in the trash is its user's alone, whatever the umask:
// the trash, its missing parents, the run's folder and each folder below it.
TEST(Trash, EveryFolderTheRunMakesIs0700) {
  const mode_t umask_before = ::umask(0);
  TrashNode t("store/trash");
  std::string out;
  std::string err;
  const int status = t.node.Command({"--delete", "AAA"}, &out, &err);
  ::umask(umask_before);
  ASSERT_EQ(status, 0) << err;
  const Lines folders = t.RunFolders();
  ASSERT_EQ(folders.size(), 1u);
  Lines made = {t.node.dir / "store", t.trash_dir};
  for (auto at = std::filesystem::path(t.Below(folders[0], "aaa.sqd")).parent_path();
       at.string().size() >= folders[0].size(); at = at.parent_path()) {
    made.push_back(at.string());
  }
  ASSERT_GT(made.size(), 4u);
  for (const std::string& folder : made) {
    struct stat st;
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0) << folder;
    EXPECT_EQ(st.st_mode & 07777, 0700u) << folder;
  }
}

// Between two moves of one run, a link (or a file) is put where the run's
// folder holds the first file's folder: the second file stays where it
// was and is said, and nothing reaches the folder the link leads to.
TEST(Trash, ALinkPlantedBetweenTwoMovesStopsTheSecond) {
  struct Case {
    const char* name;
    std::function<void(const std::string& folder, const std::string& elsewhere)> plant;
  };
  const Case cases[] = {
      {"a link",
       [](const std::string& folder, const std::string& elsewhere) {
         ASSERT_EQ(::symlink(elsewhere.c_str(), folder.c_str()), 0);
       }},
      {"a file", [](const std::string& folder, const std::string&) { WriteFile(folder, ""); }},
  };
  for (const Case& c : cases) {
    for (bool screen : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (screen ? " on the screen" : " by --delete"));
      TrashNode t;
      const std::string elsewhere = t.node.dir / "elsewhere";
      MakeDir(elsewhere);
      t.node.faults.Before(FileOp::kRename, 1, "aaa.sqi", [&t, &c, &elsewhere] {
        const Lines folders = t.RunFolders();
        ASSERT_EQ(folders.size(), 1u);
        const std::string echo =
            std::filesystem::path(t.Below(folders[0], "aaa.sqd")).parent_path();
        std::filesystem::rename(echo, echo + ".aside");
        c.plant(echo, elsewhere);
      });
      std::string out;
      const std::string said = t.DeleteAaaKeepingAFile(screen, &out);
      if (!screen) {
        EXPECT_EQ(out, t.node.dir / "echo/aaa.sqd\n");
      }
      EXPECT_TRUE(Has(said, "cannot move " + RealPath(t.node.dir / "echo") +
                                "/aaa.sqi to the trash: Not a directory\n"))
          << said;
      EXPECT_EQ(t.node.Get("echo/aaa.sqi"), "aaa.sqi");
      EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
      EXPECT_EQ(t.InTrash("aaa.sqd").size(), 1u);
      EXPECT_EQ(t.node.Get("areas.cfg"), CrLf({"EchoArea BBB echo/bbb"}));
    }
  }
}

// The Trash value may be a link: it is followed, and the moves and
// --trash-list find the folder it leads to.
TEST(Trash, TheTrashMayBeNamedByALink) {
  TrashNode t;
  MakeDir(t.node.dir / "real");
  ASSERT_EQ(::symlink("real", t.trash_dir.c_str()), 0);
  std::string out;
  std::string err;
  ASSERT_EQ(t.node.Command({"--delete", "AAA"}, &out, &err), 0) << err;
  const Lines folders = t.RunFolders();
  ASSERT_EQ(folders.size(), 1u);
  const std::string name = std::filesystem::path(folders[0]).filename();
  EXPECT_EQ(ReadFile(t.Below(t.node.dir / "real/" + name, "aaa.sqd")), "aaa.sqd");
  out.clear();
  ASSERT_EQ(t.node.Command({"--trash-list"}, &out, &err), 0) << err;
  EXPECT_EQ(out, Lf({folders[0], folders[0] + "/areas.bak", t.Below(folders[0], "aaa.sqd"),
                     t.Below(folders[0], "aaa.sqi")}));
}

// A pipe named like a base has nothing a copy could keep: across file
// systems it stays, said so, and the command fails.
TEST(Trash, APipeAcrossFileSystemsStaysAndIsSaid) {
  OtherDevice other(std::filesystem::temp_directory_path().string());
  for (bool forced : {false, true}) {
    SCOPED_TRACE(forced ? "a copy forced" : "the trash on another device");
    if (!forced && other.path().empty()) continue;
    TrashNode t(forced ? "trash" : other.path() + "/trash");
    const std::string pipe = t.node.dir / "echo/aaa.sqd";
    ASSERT_EQ(::unlink(pipe.c_str()), 0);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    if (forced) t.node.faults.FailOn(FileOp::kRename, 1, "aaa.sqd", EXDEV);
    std::string out;
    std::string err;
    EXPECT_EQ(t.node.Command({"--delete", "AAA"}, &out, &err), 3);
    EXPECT_TRUE(
        Has(err, RealPath(t.node.dir / "echo") + "/aaa.sqd is not a regular file; it stays\n"))
        << err;
    EXPECT_FALSE(Has(err, "cannot move")) << err;
    struct stat st;
    ASSERT_EQ(::lstat(pipe.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(t.InTrash("aaa.sqd"), Lines{});
    EXPECT_EQ(t.InTrash("aaa.sqi").size(), 1u);
  }
}

TEST(TrashList, ShowsEachRunFolderAndTheFilesBelowIt) {
  TrashNode t;
  std::string out;
  std::string err;
  // None made yet: nothing to show.
  ASSERT_EQ(t.node.Command({"--trash-list"}, &out, &err), 0);
  EXPECT_EQ(out + err, "");
  ASSERT_EQ(t.node.Command({"--delete", "AAA"}, &out, &err), 0);
  ASSERT_EQ(t.node.Command({"--erase-dead", "--min-age", "0"}, &out, &err), 0);
  t.node.Put("trash/notes.txt", "not a run's");
  const Lines folders = t.RunFolders();
  ASSERT_EQ(folders.size(), 2u);
  EXPECT_EQ(t.node.Command({"--trash-list"}, &out, &err), 0);
  EXPECT_EQ(err, "");
  EXPECT_EQ(out, Lf({folders[0], folders[0] + "/areas.bak", t.Below(folders[0], "aaa.sqd"),
                     t.Below(folders[0], "aaa.sqi"), folders[1], folders[1] + "/areas.bak",
                     t.Below(folders[1], "zzz.sqd")}));
}

TEST(TrashList, NoTrashNamedOrOneThatCannotBeRead) {
  struct Case {
    const char* name;
    std::function<void(TrashNode&)> set;
    int status;
    std::string said;
  };
  const Case cases[] = {
      {"no Trash line",
       [](TrashNode& t) {
         t.node.Put("zelvane.ctl", CrLf({"Squish areas.cfg", "Echo echo"}));
       },
       2, "zelvane: no Trash folder named (Trash in zelvane.ctl)\n"},
      {"the trash cannot be read",
       [](TrashNode& t) { t.node.faults.FailOn(FileOp::kList, 1, "trash", EIO); }, 3,
       "zelvane: cannot read folder trash: Input/output error\n"},
      {"a run folder cannot be read",
       [](TrashNode& t) { t.node.faults.FailOn(FileOp::kList, 1, "Z-", EIO); }, 3,
       "Input/output error\n"},
      {"a run folder is a link",
       [](TrashNode& t) {
         const std::string folder = t.RunFolders().at(0);
         std::filesystem::rename(folder, t.trash_dir + "/elsewhere");
         ASSERT_EQ(::symlink("elsewhere", folder.c_str()), 0);
       },
       3, "Z-" + std::to_string(::getpid()) + ": Not a directory\n"},
      {"the trash is a file",
       [](TrashNode& t) {
         std::filesystem::remove_all(t.trash_dir);
         t.node.Put("trash", "a file");
       },
       3, "zelvane: cannot read folder trash: Not a directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TrashNode t;
    std::string out;
    std::string err;
    ASSERT_EQ(t.node.Command({"--delete", "AAA"}, &out, &err), 0);
    c.set(t);
    out.clear();
    EXPECT_EQ(t.node.Command({"--trash-list"}, &out, &err), c.status);
    EXPECT_TRUE(Has(err, c.said)) << err;
    EXPECT_EQ(out, "");
  }
}

}  // namespace
}  // namespace zelvane
