#include "fs/temp_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "testing/fixture.h"

namespace zelvane {
namespace {

mode_t ModeOf(const std::string& path) {
  struct stat st;
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// Made, written and renamed into place: the new file stands whole at the
// target with the model's mode, and the temporary name is gone, also once
// the TempFile is.
TEST(TempFile, RenamedIntoPlaceWithTheModelsMode) {
  Node node;
  node.Put("AREAS.BBS", "areas");
  ASSERT_EQ(::chmod((node.dir / "AREAS.BBS").c_str(), 0640), 0);
  {
    TempFile tmp(node.files, "AREAS.tmp");
    ASSERT_TRUE(tmp.Create("AREAS.BBS"));
    EXPECT_TRUE(tmp.ours());
    ASSERT_TRUE(tmp.Write("new text"));
    ASSERT_TRUE(tmp.Close());
    ASSERT_TRUE(tmp.RenameOver("AREAS.bak"));
    EXPECT_FALSE(tmp.ours());
  }
  EXPECT_EQ(node.Get("AREAS.bak"), "new text");
  EXPECT_EQ(ModeOf(node.dir / "AREAS.bak"), 0640u);
  EXPECT_FALSE(node.Has("AREAS.tmp"));
}

// Whatever stands at the name is not the run's: the create fails and it
// stays as it was, also after the TempFile goes.
TEST(TempFile, CreateNeverTakesAnExistingFile) {
  Node node;
  node.Put("AREAS.tmp", "left on purpose");
  {
    TempFile tmp(node.files, "AREAS.tmp");
    EXPECT_FALSE(tmp.Create(""));
    EXPECT_FALSE(tmp.ours());
    tmp.Remove();
  }
  EXPECT_EQ(node.Get("AREAS.tmp"), "left on purpose");
}

// Every way out of a scope takes a file the run still owns back: a return,
// a throw (as RunExit leaves a fatal path), a rename that failed. Kept, or
// put in place, it stays.
TEST(TempFile, EveryWayOutRemovesItUnlessKeptOrPlaced) {
  struct Case {
    const char* name;
    bool close;
    bool fail_rename;
    bool keep;
    bool replace;
    bool throws;
    bool left;  // the temporary name still stands afterwards
  };
  const Case cases[] = {
      {"open, returned", false, false, false, false, false, false},
      {"closed, returned", true, false, false, false, false, false},
      {"open, thrown", false, false, false, false, true, false},
      {"closed, thrown", true, false, false, false, true, false},
      {"rename failed", true, true, false, false, false, false},
      {"kept, thrown", true, false, true, false, true, true},
      {"replaced", true, false, false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node node;
    node.Put("AREAS.BBS", "old");
    if (c.fail_rename) node.faults.FailOn(FileOp::kRename, 1, "AREAS");
    try {
      TempFile tmp(node.files, "AREAS.tmp");
      ASSERT_TRUE(tmp.Create("AREAS.BBS"));
      ASSERT_TRUE(tmp.Write("new"));
      if (c.close) {
        ASSERT_TRUE(tmp.Close());
      }
      if (c.fail_rename) {
        EXPECT_FALSE(tmp.RenameOver("AREAS.bak"));
      }
      if (c.keep) tmp.Keep();
      if (c.replace) {
        ASSERT_TRUE(tmp.ReplaceInto("AREAS.BBS"));
      }
      if (c.throws) throw RunExit{};
    } catch (const RunExit&) {
    }
    EXPECT_EQ(node.Has("AREAS.tmp"), c.left);
    EXPECT_EQ(node.Get("AREAS.BBS"), c.replace ? "new" : "old");
    EXPECT_FALSE(node.Has("AREAS.bak"));
  }
}

// Removed, the same name may be made again, and removed again at the end.
TEST(TempFile, MadeAgainAfterARemove) {
  Node node;
  node.Put("AREAS.BBS", "old");
  {
    TempFile tmp(node.files, "AREAS.tmp");
    ASSERT_TRUE(tmp.Create("AREAS.BBS"));
    ASSERT_TRUE(tmp.Close());
    tmp.Remove();
    EXPECT_FALSE(node.Has("AREAS.tmp"));
    ASSERT_TRUE(tmp.Create("AREAS.BBS"));
    ASSERT_TRUE(tmp.Write("second"));
    ASSERT_TRUE(tmp.Close());
    EXPECT_EQ(node.Get("AREAS.tmp"), "second");
  }
  EXPECT_FALSE(node.Has("AREAS.tmp"));
}

// A file an earlier run left moves aside under the stamp, never over what
// stands there; anything but a regular file stays where it is.
TEST(TempFile, SetAsideMovesOnlyARegularFileToAFreeName) {
  Node node;
  std::string aside;
  node.Put("AREAS.tmp", "earlier");
  ASSERT_TRUE(SetAside(node.files, "AREAS.tmp", "20260101", &aside));
  EXPECT_EQ(aside, "AREAS.tmp.20260101");
  EXPECT_EQ(node.Get("AREAS.tmp.20260101"), "earlier");
  EXPECT_FALSE(node.Has("AREAS.tmp"));

  node.Put("AREAS.tmp", "later");
  EXPECT_FALSE(SetAside(node.files, "AREAS.tmp", "20260101", &aside));
  EXPECT_EQ(node.Get("AREAS.tmp"), "later");
  EXPECT_EQ(node.Get("AREAS.tmp.20260101"), "earlier");

  MakeDir(node.dir / "FOLDER.tmp");
  EXPECT_FALSE(SetAside(node.files, "FOLDER.tmp", "20260101", &aside));
  EXPECT_TRUE(node.Has("FOLDER.tmp"));
  EXPECT_FALSE(node.Has("FOLDER.tmp.20260101"));
}

// Written with the sync left for later, the file is made to last on its own;
// a part a dead run left is removed, a folder at the name is not.
TEST(TempFile, SyncLaterAndLeftOvers) {
  Node node;
  node.Put("AREAS.BBS", "old");
  {
    TempFile fresh(node.files, "AREAS.bak.new");
    ASSERT_TRUE(fresh.Create("AREAS.BBS"));
    ASSERT_TRUE(fresh.Write("copy"));
    ASSERT_TRUE(fresh.Close(Sync::kLater));
    ASSERT_TRUE(fresh.RenameOver("AREAS.bak", Sync::kLater));
  }
  EXPECT_TRUE(SyncWritten(node.files, "AREAS.bak"));
  node.faults.FailOn(FileOp::kSync, 1, "AREAS.bak");
  EXPECT_FALSE(SyncWritten(node.files, "AREAS.bak"));
  EXPECT_EQ(node.Get("AREAS.bak"), "copy");

  node.Put("AREAS.bak.new", "part of a copy");
  EXPECT_TRUE(RemoveLeftOver(node.files, "AREAS.bak.new"));
  EXPECT_FALSE(node.Has("AREAS.bak.new"));
  MakeDir(node.dir / "AREAS.bak.new");
  EXPECT_FALSE(RemoveLeftOver(node.files, "AREAS.bak.new"));
  EXPECT_TRUE(node.Has("AREAS.bak.new"));
}

}  // namespace
}  // namespace zelvane
