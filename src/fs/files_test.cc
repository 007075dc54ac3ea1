#include "fs/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <utility>

#include "fs/moves.h"
#include "fs/text_reader.h"
#include "fs/text_writer.h"
#include "testing/file_probes.h"
#include "testing/fixture.h"

namespace zelvane {
namespace {

// Whether the name reaches anything at all, a folder or a dangling link
// included: the lookup that an erase makes, without the erase.
bool Exists(const Files& files, std::string_view dos_path) {
  FileId id;
  return Identify(files, dos_path, Links::kKeep, &id);
}

TEST(Files, StatTellsSizeAndTimeOfARegularFileOnly) {
  Node node;
  node.Put("Base.SQD", "12345");
  MakeDir(node.dir / "folder.sqd");
  FileStat stat;
  ASSERT_TRUE(node.files.Stat("BASE.sqd", &stat));
  EXPECT_EQ(stat.size, 5);
  struct stat st;
  ASSERT_EQ(::stat((node.dir / "Base.SQD").c_str(), &st), 0);
  EXPECT_EQ(stat.mtime, st.st_mtim.tv_sec);
  EXPECT_FALSE(node.files.Stat("folder.sqd", &stat));
  EXPECT_FALSE(node.files.Stat("missing.sqd", &stat));
  EXPECT_FALSE(node.files.Stat("", &stat));
}

TEST(Files, EraseResolvesCaseAndIgnoresFolders) {
  Node node;
  node.Put("foo.sqd", "x");
  MakeDir(node.dir / "dir.sqi");
  EXPECT_TRUE(node.files.Erase("FOO.SQD"));
  EXPECT_FALSE(node.Has("foo.sqd"));
  EXPECT_FALSE(node.files.Erase("FOO.SQD"));
  EXPECT_FALSE(node.files.Erase("dir.sqi"));
  EXPECT_TRUE(node.Has("dir.sqi"));
  // A file made after a failed lookup is found: the folder cache follows changes.
  node.Put("BAR.SQL", "x");
  EXPECT_TRUE(node.files.Erase("bar.sql"));
}

// The one lookup of an erase tells each outcome apart, held folder or not,
// and names the file that went as it is on disk.
TEST(Files, EraseTellingSaysWhatCameOfTheName) {
  using Erased = Files::Erased;
  struct Case {
    const char* name;
    std::function<void(Node&)> set;
    const char* path;
    Erased erased;
    const char* gone;  // what went, below the node
  };
  const Case cases[] = {
      {"a file", [](Node&) {}, "echo\\a.sqd", Erased::kErased, "/echo/a.sqd"},
      {"another case", [](Node&) {}, "ECHO\\A.SQD", Erased::kErased, "/echo/a.sqd"},
      {"the run's own by a link", [](Node&) {}, "echo\\link.sqp", Erased::kSpared, ""},
      {"a folder", [](Node&) {}, "echo\\dir.sql", Erased::kNoFile, ""},
      {"nothing there", [](Node&) {}, "echo\\none.sqd", Erased::kNoFile, ""},
      {"a listing cut short", [](Node& n) { n.faults.FailOn(FileOp::kListEntry, 2, "echo", EIO); },
       "echo\\A.SQD", Erased::kUnknown, ""},
      {"a failed unlink", [](Node& n) { n.faults.FailOn(FileOp::kErase, 1, "a.sqd", EIO); },
       "echo\\a.sqd", Erased::kFailed, ""},
  };
  for (const bool held : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (held ? ", held" : ""));
      Node node;
      node.Put("areas.cfg", "x");
      MakeDir(node.dir / "echo");
      MakeDir(node.dir / "echo/dir.sql");
      node.Put("echo/a.sqd", "x");
      ASSERT_EQ(::symlink("../areas.cfg", (node.dir / "echo/link.sqp").c_str()), 0);
      FileId areas;
      ASSERT_TRUE(Identify(node.files, "areas.cfg", Links::kFollow, &areas));
      if (held) {
        ASSERT_TRUE(node.files.HoldFolder("echo"));
      }
      c.set(node);
      std::string gone;
      EXPECT_EQ(node.files.EraseTelling(c.path, {areas}, &gone), c.erased);
      if (c.erased == Erased::kErased) {
        EXPECT_EQ(gone, node.dir.path() + c.gone);
        EXPECT_FALSE(node.Has("echo/a.sqd"));
      } else {
        EXPECT_TRUE(node.Has("echo/a.sqd"));
        EXPECT_TRUE(node.Has("echo/link.sqp"));
      }
    }
  }
}

// A look kept by IsAmong is the erase's lookup for that very name, once; any
// other name, a second erase or a folder no longer held looks for itself.
TEST(Files, AKeptLookServesOneEraseOfItsNameOnly) {
  Node node;
  node.Put("areas.cfg", "x");
  MakeDir(node.dir / "echo");
  for (const char* name : {"a.sqd", "b.sqd", "c.sqd"}) node.Put(std::string("echo/") + name, "");
  ASSERT_EQ(::symlink("../areas.cfg", (node.dir / "echo/link.sqp").c_str()), 0);
  FileId areas;
  ASSERT_TRUE(Identify(node.files, "areas.cfg", Links::kFollow, &areas));
  const std::vector<FileId> spared = {areas};
  ASSERT_TRUE(node.files.HoldFolder("echo"));
  FileLook look;
  bool there = false;
  EXPECT_FALSE(node.files.IsAmong(spared, "echo\\a.sqd", &there, &look));
  EXPECT_TRUE(there);
  // Another name: its own lookup, which finds it gone.
  ASSERT_EQ(::unlink((node.dir / "echo/b.sqd").c_str()), 0);
  std::string gone;
  EXPECT_EQ(node.files.EraseTelling("echo\\b.sqd", spared, &gone, &look), Files::Erased::kNoFile);
  EXPECT_EQ(node.files.EraseTelling("echo\\a.sqd", spared, &gone, &look), Files::Erased::kErased);
  EXPECT_EQ(gone, node.dir.path() + "/echo/a.sqd");
  // Used up: the next erase of the name looks, and finds nothing.
  EXPECT_EQ(node.files.EraseTelling("echo\\a.sqd", spared, &gone, &look), Files::Erased::kNoFile);
  // A look at a link to the run's own file spares it, by what it leads to.
  EXPECT_TRUE(node.files.IsAmong(spared, "echo\\link.sqp", &there, &look));
  EXPECT_EQ(node.files.EraseTelling("echo\\link.sqp", spared, &gone, &look),
            Files::Erased::kSpared);
  EXPECT_TRUE(node.Has("echo/link.sqp"));
  // Made in a folder held then: once it is let go, the erase looks for itself.
  EXPECT_FALSE(node.files.IsAmong(spared, "echo\\c.sqd", &there, &look));
  node.files.ReleaseFolder();
  ASSERT_EQ(::unlink((node.dir / "echo/c.sqd").c_str()), 0);
  EXPECT_EQ(node.files.EraseTelling("echo\\c.sqd", spared, &gone, &look), Files::Erased::kNoFile);
}

// A held folder is a shortcut, never another answer: each step gives what
// it gives through the folder's path, and the names met after a change of the
// folder (an erase, a file made by someone else) are those on disk.
TEST(Files, AHeldFolderAnswersAsItsPath) {
  auto steps = [](bool held) {
    Node node;
    node.Put("areas.cfg", "x");
    MakeDir(node.dir / "echo");
    node.Put("echo/foo.sqd", "x");
    node.Put("echo/Bar.SQI", "x");
    MakeDir(node.dir / "echo/dir.sql");
    EXPECT_EQ(::symlink("../areas.cfg", (node.dir / "echo/link.sqp").c_str()), 0);
    EXPECT_EQ(::link((node.dir / "areas.cfg").c_str(), (node.dir / "echo/hard.sqd").c_str()), 0);
    FileId areas;
    EXPECT_TRUE(Identify(node.files, "areas.cfg", Links::kFollow, &areas));
    const std::vector<FileId> spared = {areas};
    if (held) {
      EXPECT_TRUE(node.files.HoldFolder("ECHO"));
    }
    std::vector<int> got;
    auto add = [&got](bool answer) { got.push_back(answer ? 1 : 0); };
    for (const char* name : {"ECHO\\foo.sqd", "ECHO/FOO.SQD", "ECHO\\bar.sqi", "ECHO\\dir.sql",
                             "ECHO\\link.sqp", "ECHO\\none.sqd", "ECHO\\."}) {
      FileId id;
      FileId followed;
      add(Exists(node.files, name));
      add(node.files.IsFile(name));
      add(Identify(node.files, name, Links::kKeep, &id));
      add(Identify(node.files, name, Links::kFollow, &followed) && followed == areas);
    }
    add(node.files.Erase("ECHO\\HARD.SQD", spared));
    add(node.files.Erase("ECHO\\LINK.SQP", spared));
    add(node.files.Erase("ECHO\\DIR.SQL", spared));
    add(node.files.Erase("ECHO\\BAR.SQI", spared));
    add(node.files.Erase("ECHO\\BAR.SQI", spared));
    node.Put("echo/BAR.sqi", "x");
    add(Exists(node.files, "ECHO\\bar.SQI"));
    add(node.files.Erase("ECHO\\bar.sqi"));
    add(node.files.Erase("ECHO\\foo.sqd"));
    add(node.Has("echo/hard.sqd") && node.Has("echo/link.sqp") && node.Has("echo/dir.sql") &&
        !node.Has("echo/foo.sqd"));
    node.files.ReleaseFolder();
    return got;
  };
  const std::vector<int> path = steps(false);
  EXPECT_EQ(steps(true), path);
  // Per name: there, a file, identified, a link to the areas file; then the
  // erases (the areas file under a second name is spared, and so is a link
  // to it, a folder is no file) and the steps after.
  const std::vector<int> expected = {1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 0, 1, 0, 1, 1, 1,
                                     1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 1, 1, 1, 1};
  EXPECT_EQ(path, expected);
}

TEST(Files, ReplaceKeepsModeAndFollowsALink) {
  Node node;
  MakeDir(node.dir / "real");
  node.Put("real/areas.cfg", "old");
  ASSERT_EQ(::chmod((node.dir / "real/areas.cfg").c_str(), 0640), 0);
  ASSERT_EQ(::symlink("real/areas.cfg", (node.dir / "areas.cfg").c_str()), 0);
  node.Put("areas.tmp", "new");
  ASSERT_TRUE(node.files.Replace("areas.tmp", "areas.cfg"));
  struct stat st;
  ASSERT_EQ(::lstat((node.dir / "areas.cfg").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(node.Get("real/areas.cfg"), "new");
  ASSERT_EQ(::stat((node.dir / "real/areas.cfg").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_FALSE(node.Has("areas.tmp"));
}

// The one copy of bits and owner, in each of its three uses: the bits a
// change of owner clears (set-group-ID on a file its group may run) are set
// after it, so that they stay.
TEST(Files, EveryCopyOfModeAndOwnerKeepsTheSetIdBits) {
  constexpr mode_t kMode = 02750;
  struct Case {
    const char* name;
    // Makes `made` in the node's folder in the image of `model`.
    std::function<bool(Node&)> make;
    const char* made;
  };
  const Case cases[] = {
      {"a replace", [](Node& n) { return n.files.Replace("areas.tmp", "model"); }, "model"},
      {"a new file after a model",
       [](Node& n) {
         TextWriter writer;
         return writer.CreateNew(n.files, "areas.bak.new", "model") && writer.Close();
       },
       "areas.bak.new"},
      {"a copy into a held folder",
       [](Node& n) {
         FolderHandle in;
         return HoldFolderAt(n.files, n.dir / "copies", &in) &&
                CopyNewInto(n.files, n.dir / "model", in, "model");
       },
       "copies/model"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node node;
    MakeDir(node.dir / "copies");
    node.Put("model", "old");
    node.Put("areas.tmp", "new");
    ASSERT_EQ(::chmod((node.dir / "model").c_str(), kMode), 0);
    struct stat st;
    ASSERT_EQ(::stat((node.dir / "model").c_str(), &st), 0);
    // A file system or a group that does not keep the bit tells nothing here.
    if ((st.st_mode & 07777) != kMode) GTEST_SKIP() << "set-group-ID not kept";
    ASSERT_TRUE(c.make(node));
    ASSERT_EQ(::stat((node.dir / c.made).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, kMode);
  }
}

TEST(Files, SameFile) {
  Node node;
  node.Put("AREAS.BAK", "x");
  node.Put("other", "y");
  ASSERT_EQ(::link((node.dir / "other").c_str(), (node.dir / "hard").c_str()), 0);
  EXPECT_TRUE(node.files.SameFile("AREAS.BAK", "areas.bak"));
  EXPECT_TRUE(node.files.SameFile("other", "hard"));
  EXPECT_FALSE(node.files.SameFile("new.txt", "NEW.TXT"));
  EXPECT_TRUE(node.files.SameFile("new.txt", "new.txt"));
  EXPECT_FALSE(node.files.SameFile("other", "AREAS.BAK"));
}

TEST(Files, FaultHookFailsTheChosenOperationOnce) {
  Node node;
  node.Put("a.txt", "1\r\n2\r\n");
  node.faults.FailOn(FileOp::kRead, 2, "a.txt");
  TextReader reader;
  ASSERT_TRUE(reader.Open(node.files, "a.txt"));
  std::string line;
  EXPECT_TRUE(NextLine(reader, &line));
  EXPECT_FALSE(NextLine(reader, &line));
  EXPECT_TRUE(reader.failed() && !reader.end_test_failed());
  EXPECT_TRUE(NextLine(reader, &line));
  EXPECT_EQ(line, "2");
  reader.Close();

  // The open, then the close of the descriptor read whole; each line then
  // asks the end test, and the read where the text goes on.
  long before = node.faults.operations();
  node.faults.FailNthOperation(3);
  EXPECT_TRUE(Exists(node.files, "a.txt"));  // not counted: no hookable operation
  ASSERT_TRUE(reader.Open(node.files, "a.txt"));
  EXPECT_EQ(node.faults.operations(), before + 2);
  EXPECT_FALSE(NextLine(reader, &line));
  EXPECT_TRUE(reader.end_test_failed());
  EXPECT_TRUE(NextLine(reader, &line));
  EXPECT_EQ(node.faults.operations(), before + 5);
}

// The reason of the last failure stays until the next failure; a fault of the
// plan has none of the system's.
TEST(Files, KeepTheSystemsReasonForTheLastFailure) {
  Node node;
  MakeDir(node.dir / "folder");
  node.Put("a.txt", "");
  // The reason, and the failure that names the file as it was asked for.
  auto expect = [&node](int error, const std::string& file) {
    EXPECT_EQ(node.files.error(), error);
    EXPECT_EQ(node.files.failure().error, error);
    EXPECT_EQ(node.files.failure().file, file);
    EXPECT_EQ(node.files.failure().code, 0);
  };
  EXPECT_FALSE(node.files.Erase("missing.txt"));
  expect(ENOENT, "missing.txt");
  EXPECT_TRUE(node.files.Erase("a.txt"));
  expect(ENOENT, "missing.txt");
  EXPECT_FALSE(node.files.Erase("folder"));
  expect(EISDIR, "folder");
  TextReader reader;
  EXPECT_FALSE(reader.Open(node.files, "folder"));
  expect(EISDIR, "folder");
  TextWriter writer;
  EXPECT_FALSE(writer.Create(node.files, "no\\such\\x.txt"));
  expect(ENOENT, "no\\such\\x.txt");
  EXPECT_FALSE(node.files.Replace("missing.tmp", "b.txt"));
  expect(ENOENT, "b.txt");
  node.faults.FailOn(FileOp::kCreate);
  EXPECT_FALSE(writer.Create(node.files, "c.txt"));
  expect(0, "c.txt");
  node.faults.FailOn(FileOp::kRead, 1, "", EIO);
  node.Put("d.txt", "1\r\n");
  ASSERT_TRUE(reader.Open(node.files, "d.txt"));
  std::string line;
  EXPECT_FALSE(NextLine(reader, &line));
  expect(EIO, "d.txt");
}

// A listing that breaks off (EIO after two entries) leaves no answer, held
// folder or not: no name in another case is "not there", no short listing
// is kept; no folder at all is only "not there". The next listing is whole.
TEST(Files, AFolderThatCannotBeReadIsNoAnswer) {
  for (bool held : {false, true}) {
    SCOPED_TRACE(held ? "held" : "by its path");
    Node node;
    MakeDir(node.dir / "echo");
    for (const char* name : {"a.sqd", "b.sqd", "c.sqd", "foo.sqd"})
      node.Put(std::string("echo/") + name, "");
    if (held) {
      ASSERT_TRUE(node.files.HoldFolder("echo"));
    }
    std::vector<std::function<bool()>> asks = {
        [&] { return node.files.IsFile("echo\\FOO.SQD"); },
        [&] { return Exists(node.files, "echo\\FOO.SQD"); },
        [&] { return node.files.Erase("echo\\FOO.SQD"); },
        [&] {
          std::vector<std::string> names;
          bool listed = node.files.ListDirectory("echo\\", &names);
          EXPECT_TRUE(names.empty());
          return listed;
        },
    };
    for (const auto& ask : asks) {
      node.faults.FailOn(FileOp::kListEntry, 3, "echo", EIO);
      EXPECT_FALSE(ask());
      EXPECT_TRUE(node.files.unreadable());
      EXPECT_EQ(node.files.error(), EIO);
      EXPECT_EQ(node.files.failure().file.rfind("echo\\", 0), 0u) << node.files.failure().file;
    }
    EXPECT_TRUE(node.Has("echo/foo.sqd"));
    EXPECT_FALSE(node.files.IsFile("echo\\none.sqd"));
    EXPECT_FALSE(node.files.unreadable());
    std::vector<std::string> names;
    EXPECT_FALSE(node.files.ListDirectory("echo\\none\\", &names));
    EXPECT_FALSE(node.files.unreadable());
    EXPECT_TRUE(node.files.Erase("echo\\FOO.SQD"));
    EXPECT_FALSE(node.Has("echo/foo.sqd"));
  }
}

// The gate's look-up of a file a kept line may name tells "not there" (no
// entry, a file on the way) from "cannot tell" (a failed look, a folder on the
// way that cannot be searched or read), with the reason.
TEST(Files, ALookUpThatCannotAnswerIsNotNothingThere) {
  using Presence = Files::Presence;
  struct Case {
    const char* name;
    std::function<void(Node&)> set;
    const char* path;
    Presence presence;
    int error;
    bool as_root;  // else it holds only for a user whom modes bind
  };
  const Case cases[] = {
      {"there", [](Node&) {}, "echo\\a.sqd", Presence::kThere, 0, true},
      {"there in another case", [](Node&) {}, "ECHO\\A.SQD", Presence::kThere, 0, true},
      {"no such file", [](Node&) {}, "echo\\none.sqd", Presence::kAbsent, 0, true},
      {"no such folder", [](Node&) {}, "none\\a.sqd", Presence::kAbsent, 0, true},
      {"a file on the way", [](Node&) {}, "echo\\a.sqd\\a.sqd", Presence::kAbsent, 0, true},
      {"a failed look", [](Node& n) { n.faults.FailOn(FileOp::kStat, 1, "a.sqd", EIO); },
       "echo\\a.sqd", Presence::kUnknown, EIO, true},
      {"a listing cut short", [](Node& n) { n.faults.FailOn(FileOp::kListEntry, 2, "echo", EIO); },
       "echo\\A.SQD", Presence::kUnknown, EIO, true},
      {"a folder not searchable", [](Node& n) { ::chmod((n.dir / "echo").c_str(), 0); },
       "echo\\a.sqd", Presence::kUnknown, EACCES, false},
  };
  for (const Case& c : cases) {
    if (!c.as_root && ::geteuid() == 0) continue;
    SCOPED_TRACE(c.name);
    Node node;
    MakeDir(node.dir / "echo");
    node.Put("echo/a.sqd", "");
    c.set(node);
    FileId entry;
    FileId target;
    EXPECT_EQ(node.files.LookUpIdentities(c.path, &entry, &target), c.presence);
    if (c.presence == Presence::kUnknown) {
      EXPECT_EQ(node.files.error(), c.error);
    }
    if (c.presence == Presence::kThere) {
      FileId id;
      ASSERT_TRUE(Identify(node.files, "echo\\a.sqd", Links::kKeep, &id));
      EXPECT_EQ(entry, id);
      EXPECT_EQ(target, id);
    }
    ::chmod((node.dir / "echo").c_str(), 0755);
  }
}

// A line appended goes at the end as written, to a file made 0600 whatever
// the umask, by a DOS name in any case; each call opens the file anew, so a
// log rotated away between two is made again.
TEST(Files, AppendLineAddsToTheEndAndMakesAPrivateFile) {
  Node node;
  const mode_t umask_before = ::umask(0);
  EXPECT_TRUE(node.files.AppendLine("Run.Log", "one\n"));
  ::umask(umask_before);
  struct stat st;
  ASSERT_EQ(::stat((node.dir / "Run.Log").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_TRUE(node.files.AppendLine("RUN.LOG", "two\n"));
  EXPECT_TRUE(node.files.AppendLine("run.log", ""));
  EXPECT_EQ(node.Get("Run.Log"), "one\ntwo\n");
  ASSERT_EQ(::rename((node.dir / "Run.Log").c_str(), (node.dir / "Run.Log.1").c_str()), 0);
  EXPECT_TRUE(node.files.AppendLine("Run.Log", "three\n"));
  EXPECT_EQ(node.Get("Run.Log"), "three\n");
  EXPECT_EQ(node.Get("Run.Log.1"), "one\ntwo\n");
}

// Nothing is written through a link at the name, nor to a folder or a name
// whose folder is missing; each failure keeps its reason. The plan fails the
// open, or the write of an opened file.
TEST(Files, AppendLineRefusesALinkAndKeepsTheReason) {
  Node node;
  node.Put("target.txt", "kept");
  ASSERT_EQ(::symlink("target.txt", (node.dir / "run.log").c_str()), 0);
  MakeDir(node.dir / "folder.log");
  const std::pair<const char*, int> cases[] = {
      {"run.log", ELOOP}, {"folder.log", EISDIR}, {"missing\\run.log", ENOENT}, {"", ENOENT}};
  for (const auto& [name, error] : cases) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(node.files.AppendLine(name, "line\n"));
    EXPECT_EQ(node.files.error(), error);
    EXPECT_EQ(node.files.failure().file, name);
  }
  EXPECT_EQ(node.Get("target.txt"), "kept");
  node.faults.FailOn(FileOp::kOpen, 1, "a.log", EACCES);
  EXPECT_FALSE(node.files.AppendLine("a.log", "line\n"));
  EXPECT_EQ(node.files.error(), EACCES);
  EXPECT_FALSE(node.Has("a.log"));
  node.faults.FailOn(FileOp::kWrite, 1, "a.log", ENOSPC);
  EXPECT_FALSE(node.files.AppendLine("a.log", "line\n"));
  EXPECT_EQ(node.files.error(), ENOSPC);
  EXPECT_EQ(node.Get("a.log"), "");
  EXPECT_TRUE(node.files.AppendLine("a.log", "line\n"));
  EXPECT_EQ(node.Get("a.log"), "line\n");
}

}  // namespace
}  // namespace zelvane
