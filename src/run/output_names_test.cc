#include "run/output_names.h"

#include <gtest/gtest.h>

#include "testing/fixture.h"

namespace zelvane {
namespace {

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
