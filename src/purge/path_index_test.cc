#include "purge/path_index.h"

#include <gtest/gtest.h>

#include <string>

namespace zelvane {
namespace {

TEST(PathIndex, FirstLineWhosePathFieldHoldsTheBase) {
  const std::string text =
      "; comment c:\\mail\\foobar\r\n"
      "EchoArea A\r\n"
      "EchoArea B c:\\mail\\echo\\foo -$\n"
      "EchoArea C C:\\MAIL\\ECHO\\FOO\r"
      "EchoArea D x" +
      std::string(250, 'y') + "ZZZZ\r\n";
  PathIndex index;
  index.Build(text);
  EXPECT_EQ(index.lines(), 5u);
  struct Case {
    const char* base;
    size_t line;
  };
  const Case cases[] = {
      {"FOOBAR", 0},  // a comment's third word counts too
      {"FOO", 0},
      {"ECHO\\FOO", 2},
      {"MAIL", 0},
      {"OO", 0},  // shorter than the index's threes
      {"", 0},    // held by any path field that is not empty
      {"BAZ", PathIndex::kNone},
      {"Y", 4},
      // Past the 255th character of a line too.
      {"ZZZZ", 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(index.FirstHolding(c.base), c.line) << c.base;
  }
  index.Build("EchoArea A\r\n");
  EXPECT_EQ(index.FirstHolding(""), PathIndex::kNone);
  EXPECT_EQ(index.FirstHolding("FOO"), PathIndex::kNone);
}

}  // namespace
}  // namespace zelvane
