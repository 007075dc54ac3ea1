#include "run/output_names.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace zelvane
