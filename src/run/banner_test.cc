#include "run/banner.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/fixture.h"

namespace zelvane {
namespace {

// The version lives in the program once; the manual page names it too and
// must keep in step.
TEST(Banner, TheManualPageNamesTheProgramsVersion) {
  const std::string page = ReadFile(std::string(ZELVANE_SOURCE_DIR) + "/doc/zelvane.1");
  EXPECT_NE(page.find(".TH ZELVANE 1 \"\" \"" + VersionLine() + "\""), std::string::npos);
  EXPECT_NE(page.find("\"" + StartBanner() + "\""), std::string::npos);
}

}  // namespace
}  // namespace zelvane
