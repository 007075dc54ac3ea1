#include "echoarea/message_base.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelvane {
namespace {

// The six Squish files, in the order the erase, the listing and the purge's
// searches go through them.
TEST(MessageBaseFiles, AreTheSixSquishFilesInErasingOrder) {
  const std::vector<std::string> expected = {"echo\\ru.linux.sqd", "echo\\ru.linux.sqi",
                                             "echo\\ru.linux.sql", "echo\\ru.linux.sqp",
                                             "echo\\ru.linux._qd", "echo\\ru.linux._qi"};
  EXPECT_EQ(MessageBase::FilesOf("echo\\ru.linux"), expected);
  ASSERT_EQ(MessageBase::Extensions().size(), expected.size());
  std::string name = "a name longer than any file of the base";
  for (size_t i = 0; i < expected.size(); ++i) {
    const char* ext = MessageBase::Extensions()[i];
    EXPECT_EQ(MessageBase::File("echo\\ru.linux", ext), expected[i]);
    MessageBase::AssignFile("echo\\ru.linux", ext, &name);
    EXPECT_EQ(name, expected[i]);
  }
  // A path is taken as written: no case, separator or point of it changes.
  EXPECT_EQ(MessageBase::File("C:\\Echo\\A.B.", "sqd"), "C:\\Echo\\A.B..sqd");
}

// What a name in a listing of a folder is: a file of a base when its
// extension, after its last point, is one of the six ignoring ASCII case;
// its base is the name before that point. 8.3 names as on DOS, dotted Linux
// names whole.
TEST(MessageBaseName, IsTheNameBeforeTheLastPointWhenTheExtensionIsABases) {
  struct Case {
    const char* entry;
    const char* stem;
    bool base_file;
  };
  const Case cases[] = {
      {"foo.sqd", "foo", true},
      {"FOO._QI", "FOO", true},
      {"Foo.SqP", "Foo", true},
      {"foo._Qd", "foo", true},
      {"a.b.sqd", "a.b", true},
      {"ru.linux.sqd", "ru.linux", true},
      {"xo.dead.echo.SqI", "xo.dead.echo", true},
      {".sqd", "", true},
      {"..sqd", ".", true},
      {"\xa0z.sqd", "\xa0z", true},
      {"\xa0.\xa1.sqd", "\xa0.\xa1", true},
      // No point, or nothing after the last.
      {"sqd", "sqd", false},
      {"foosqd", "foosqd", false},
      {"foo.", "foo", false},
      {"a.b.", "a.b", false},
      {".", "", false},
      {"", "", false},
      // The extension is what follows the last point, whole.
      {"foo.sqdx", "foo", false},
      {"foo.qd", "foo", false},
      {"foo.sqd.bak", "foo.sqd", false},
      {"foo.jhr", "foo", false},
      {"foo.msg", "foo", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MessageBase::Stem(c.entry), c.stem) << c.entry;
    EXPECT_EQ(MessageBase::IsBaseFile(c.entry), c.base_file) << c.entry;
  }
}

// The test a search makes of each name: this one extension, case aside.
TEST(MessageBaseName, HasOneExtensionOnlyAfterItsLastPoint) {
  struct Case {
    const char* entry;
    const char* ext;
    bool has;
  };
  const Case cases[] = {
      {"foo.sqd", "sqd", true},    {"FOO.SQD", "sqd", true},  {"foo.SqD", "SQD", true},
      {".sqd", "sqd", true},       {"foo.sqd", "sqi", false}, {"foo.sqd", "qd", false},
      {"foosqd", "sqd", false},    {"sqd", "sqd", false},     {"foo.sqdx", "sqd", false},
      {"a.b.sqd", "b.sqd", false}, {"foo.", "sqd", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MessageBase::HasExtension(c.entry, c.ext), c.has) << c.entry << " " << c.ext;
  }
}

}  // namespace
}  // namespace zelvane
