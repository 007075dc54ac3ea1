#include "run/output_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/fixture.h"

namespace zelvane {
namespace {

// The name of a run's own file beside another: the last three characters of
// the path give way to the suffix, whatever they are.
TEST(DerivedName, DropsThreeCharactersWithoutLookingForAPoint) {
  struct Case {
    std::string path, suffix, name;
  };
  const Case cases[] = {
      {"C:\\SQUISH\\SQUISH.CFG", "bak", "C:\\SQUISH\\SQUISH.bak"},
      {"C:\\SQUISH\\SQUISH.CFG", "tmp", "C:\\SQUISH\\SQUISH.tmp"},
      {"AREAS.CF", "bak", "AREASbak"},
      {"AREAS", "bak", "ARbak"},
      {"C:\\MAIL\\AREAS", "tmp", "C:\\MAIL\\ARtmp"},
      {"abc", "bak", "bak"},
      {"ab", "bak", "bak"},
      {"", "tmp", "tmp"},
  };
  for (const Case& c : cases) EXPECT_EQ(DerivedName(c.path, c.suffix), c.name) << c.path;
}

// One look at the folder names every output: the areas file's own name as
// the folder holds it, its last three characters giving way.
TEST(AreasFile, OneLookNamesEveryOutput) {
  Node node;
  MakeDir(node.dir / "mail");
  node.Put("mail/squish-areas.cfg", "");
  const AreasFile areas = KnowAreasFile(node.files, "MAIL\\SQUISH-AREAS.CFG");
  EXPECT_EQ(areas.path, "MAIL\\SQUISH-AREAS.CFG");
  EXPECT_EQ(areas.mapped, node.dir / "mail/squish-areas.cfg");
  EXPECT_EQ(areas.on_disk, "MAIL\\squish-areas.cfg");
  EXPECT_EQ(areas.Outputs(3),
            (std::vector<std::string>{"MAIL\\squish-areas.bak", "MAIL\\squish-areas.bak.new",
                                      "MAIL\\squish-areas.tmp", "MAIL\\squish-areas.ba1",
                                      "MAIL\\squish-areas.ba2"}));
  // A file not there yet keeps the path as written.
  const AreasFile absent = KnowAreasFile(node.files, "AREAS");
  EXPECT_EQ(absent.Outputs(1), (std::vector<std::string>{"ARbak", "ARbak.new", "ARtmp"}));
}

}  // namespace
}  // namespace zelvane
