#include "fs/dos_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "fs/files.h"
#include "testing/fixture.h"

namespace zelvane {
namespace {

// Through Files, as every caller maps its paths.
TEST(DosPaths, DosPathsResolveIgnoringCase) {
  Node node;
  MakeDir(node.dir / "Mail/Echo");
  node.Put("Mail/Echo/foo.sqd", "x");
  struct Case {
    std::string dos;
    std::string os;
  };
  const Case cases[] = {
      {"MAIL\\ECHO\\FOO.SQD", node.dir / "Mail/Echo/foo.sqd"},
      {"mail/echo/foo.sqd", node.dir / "Mail/Echo/foo.sqd"},
      {"Mail\\\\Echo\\", node.dir / "Mail/Echo"},
      {"MAIL\\NEW\\FILE.TXT", node.dir / "Mail/NEW/FILE.TXT"},
      {"\\abs\\PATH", "/abs/PATH"},
  };
  for (const Case& c : cases) EXPECT_EQ(node.files.MapPath(c.dos), c.os) << c.dos;
  // Names are never cut to DOS lengths.
  std::string long_name(120, 'n');
  EXPECT_EQ(node.files.MapPath(long_name), node.dir / long_name);
}

TEST(DosPaths, RootFolderIsSettable) {
  TempDir root;
  MakeDir(root / "Echo");
  Files files("/nowhere", root.path());
  EXPECT_EQ(files.MapPath("\\ECHO\\a.sqd"), root / "Echo/a.sqd");
}

TEST(DosPaths, MappedDriveLettersContinueInTheirFolders) {
  Node node;
  TempDir srv;
  MakeDir(srv / "Fido/Echo");
  MakeDir(node.dir / "d-drive/Areas");
  MakeDir(node.dir / "X:");
  node.files.MapDrive('C', srv.path());
  node.files.MapDrive('d', "d-drive");
  struct Case {
    std::string dos;
    std::string os;
  };
  const Case cases[] = {
      {"C:\\FIDO\\ECHO\\LINUX", srv / "Fido/Echo/LINUX"},
      {"c:\\fido\\echo", srv / "Fido/Echo"},
      {"c:fido/echo\\x", srv / "Fido/Echo/x"},
      {"C:", srv.path()},
      {"C:\\", srv.path()},
      {"D:\\AREAS\\AREAS.BBS", node.dir / "d-drive/Areas/AREAS.BBS"},
      {"d:areas", node.dir / "d-drive/Areas"},
      // A letter without a folder is a name, as it always was.
      {"X:\\AREAS.BBS", node.dir / "X:/AREAS.BBS"},
      {"E:\\FIDO", node.dir / "E:/FIDO"},
      // Only a letter and a colon at the very start name a drive.
      {"ECHO\\C:\\FIDO", node.dir / "ECHO/C:/FIDO"},
      {"\\C:\\FIDO", "/C:/FIDO"},
  };
  for (const Case& c : cases) EXPECT_EQ(node.files.MapPath(c.dos), c.os) << c.dos;

  node.files.MapDrive('c', node.dir / "d-drive");
  EXPECT_EQ(node.files.MapPath("C:\\AREAS"), node.dir / "d-drive/Areas") << "the later mapping";
}

// A printed path loses each "." folder, and nothing else: ".." stays, and
// so do names that merely begin or end with a point.
TEST(WithoutDotFolders, TakesOutEachPointFolderOnly) {
  const std::pair<const char*, const char*> cases[] = {
      {"/a/./b", "/a/b"},
      {"a/././b", "a/b"},
      {"/./", "/"},
      {"/a/./", "/a/"},
      {"/a/.//b", "/a//b"},
      {"/a/../b", "/a/../b"},
      {"/a/.b/c.sqd", "/a/.b/c.sqd"},
      {"./a", "./a"},
      {"/a/.", "/a/."},
      {"/n/./e/./x.sqd", "/n/e/x.sqd"},
      {"", ""},
  };
  for (const auto& [path, without] : cases) {
    EXPECT_EQ(WithoutDotFolders(path), without) << path;
    EXPECT_EQ(HasDotFolders(path), std::string(path) != without) << path;
  }
}

}  // namespace
}  // namespace zelvane
