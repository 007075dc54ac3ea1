#include "purge/echo_listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "testing/fixture.h"

namespace zelvane {
namespace {

using Lines = std::vector<std::string>;

// The files of a base by the names the folder holds: the spelling asked for
// where it is listed, else the first case variant in the folder's order (as
// the folder lists it, which no test can choose), nothing for an extension
// it lacks, and never a name that merely starts like it.
TEST(EchoListing, FilesOfABaseAreTheNamesTheFolderHolds) {
  Node node;
  MakeDir(node.dir / "echo");
  for (const char* name : {"foo.sqd", "FOO.SQD", "Foo.sqi", "fOO.SQI", "foo.sql.bak", "foox.sqp",
                           "FOO._QD", "other.sqd"}) {
    node.Put(std::string("echo/") + name, "");
  }
  Lines listed;
  ASSERT_TRUE(node.files.ListDirectory("echo\\", &listed));
  // The first of `variants` in the folder's order.
  const auto first = [&listed](const Lines& variants) {
    for (const std::string& name : listed) {
      if (std::find(variants.begin(), variants.end(), name) != variants.end()) return name;
    }
    return std::string();
  };
  const std::string sqi = first({"Foo.sqi", "fOO.SQI"});
  const std::string sqd = first({"foo.sqd", "FOO.SQD"});
  EchoListing listing;
  ASSERT_TRUE(listing.List(node.files, "echo"));
  const auto names = [](const std::vector<EchoListing::Entry>& entries) {
    Lines found;
    for (const EchoListing::Entry& e : entries) found.emplace_back(e.name);
    return found;
  };
  // The entry of `name` in the listing, as its search yields it.
  const auto entry_of = [&listing](const std::string& name) {
    for (const EchoListing::Entry& e : listing.Yielded(name.substr(name.rfind('.') + 1))) {
      if (e.name == name) return e.index;
    }
    ADD_FAILURE() << name << " is not yielded";
    return uint32_t{0};
  };
  struct Case {
    const char* entry;
    Lines files;
  };
  const Case cases[] = {
      {"foo.sqd", {"E\\foo.sqd", "E\\" + sqi, "E\\FOO._QD"}},
      // From any entry of the base, by the stem as that entry spells it:
      // the extensions are asked for in lower case, so FOO.sqd is not listed.
      {"FOO._QD", {"E\\" + sqd, "E\\" + sqi, "E\\FOO._QD"}},
      {"Foo.sqi", {"E\\" + sqd, "E\\Foo.sqi", "E\\FOO._QD"}},
      {"other.sqd", {"E\\other.sqd"}},
      {"foox.sqp", {"E\\foox.sqp"}},
  };
  Lines paths = {"left from before"};
  std::vector<uint32_t> entries = {7, 7, 7, 7};
  for (const Case& c : cases) {
    listing.FilesOf(entry_of(c.entry), "E", &paths, &entries);
    EXPECT_EQ(paths, c.files) << c.entry;
    ASSERT_EQ(entries.size(), paths.size()) << c.entry;
  }
  // An entry gone is neither a base's file nor yielded: the other case
  // variant stands in for it, and the listing is the folder as it is now.
  const uint32_t foo = entry_of("foo.sqd");
  listing.FilesOf(foo, "E", &paths, &entries);
  listing.Gone(entries[1]);
  listing.FilesOf(foo, "E", &paths, &entries);
  const std::string other_sqi = sqi == "Foo.sqi" ? "fOO.SQI" : "Foo.sqi";
  EXPECT_EQ(paths, (Lines{"E\\foo.sqd", "E\\" + other_sqi, "E\\FOO._QD"}));
  EXPECT_EQ(names(listing.Yielded("sqi")), Lines{other_sqi});
  listing.Gone(entries[1]);
  listing.FilesOf(foo, "E", &paths, &entries);
  EXPECT_EQ(paths, (Lines{"E\\foo.sqd", "E\\FOO._QD"}));
  EXPECT_EQ(listing.Yielded("sqi").size(), 0u);
  // With every file gone, the base has none.
  for (uint32_t gone : std::vector<uint32_t>(entries)) listing.Gone(gone);
  listing.FilesOf(entry_of("FOO.SQD"), "E", &paths, &entries);
  listing.Gone(entries.at(0));
  listing.FilesOf(foo, "E", &paths, &entries);
  EXPECT_EQ(paths, Lines{});
  EXPECT_EQ(entries.size(), 0u);
  // A listing anew forgets the names of the last, and what was gone.
  node.Put("echo/bar.sqd", "");
  ASSERT_TRUE(listing.List(node.files, "echo"));
  listing.FilesOf(entry_of("bar.sqd"), "E", &paths, &entries);
  EXPECT_EQ(paths, Lines{"E\\bar.sqd"});
  EXPECT_EQ(listing.Yielded("sqi").size(), 2u);
  EXPECT_FALSE(listing.List(node.files, "nothing"));
  EXPECT_EQ(listing.Yielded("sqd").size(), 0u);
}

// Every kind of entry is found; one that holds a separator is passed over, so
// that its base cannot send the erase into a subfolder.
TEST(EchoListing, YieldsEveryKindOfEntryButNamesWithASeparator) {
  Node node;
  MakeDir(node.dir / "MAIL/ECHO");
  for (const char* name : {"foo.sqd", "BAR.SQD", "baz.SqD", "a.b.sqd", ".sqd", "sqd", "foo.sqdx",
                           "foo.sqi", "x\\y.sqd"}) {
    node.Put(std::string("MAIL/ECHO/") + name, "base");
  }
  MakeDir(node.dir / "MAIL/ECHO/dir.sqd");
  const auto yielded = [&node](const std::string& echo, std::string_view ext) {
    EchoListing listing;
    listing.List(node.files, echo);
    Lines found;
    for (const EchoListing::Entry& entry : listing.Yielded(ext)) found.emplace_back(entry.name);
    return found;
  };
  Lines found = yielded("MAIL\\ECHO", "sqd");
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (Lines{".sqd", "BAR.SQD", "a.b.sqd", "baz.SqD", "dir.sqd", "foo.sqd"}));
  EXPECT_EQ(yielded("MAIL\\ECHO", "_qd"), Lines{});
  EXPECT_EQ(yielded("NO\\SUCH", "sqd"), Lines{});
}

}  // namespace
}  // namespace zelvane
