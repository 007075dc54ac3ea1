#include "fs/text_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelvane {
namespace {

struct Split {
  std::vector<std::string> lines;
  std::vector<bool> lone_lf;
};

Split Lines(const std::string& text) {
  Split split;
  for (size_t pos = 0; pos < text.size();) {
    bool lone_lf = false;
    split.lines.emplace_back(TextLineAt(text, &pos, &lone_lf));
    split.lone_lf.push_back(lone_lf);
  }
  return split;
}

// Every kind of end, alone in a file and mixed, and ends on both sides of
// the blocks the search goes by, a CR LF split between two of them included.
TEST(TextLines, EndsAtCrAtCrLfOrAtALoneLf) {
  const std::string a(255, 'a');
  const std::string b(256, 'b');
  const std::string c(600, 'c');
  struct Case {
    std::string text;
    std::vector<std::string> lines;
    std::vector<bool> lone_lf;
  };
  const Case cases[] = {
      {"one\r\ntwo\r\n", {"one", "two"}, {false, false}},
      {"one\ntwo\n", {"one", "two"}, {true, true}},
      {"one\rtwo\r", {"one", "two"}, {false, false}},
      {"one\ntwo\r\nthree\rfour", {"one", "two", "three", "four"}, {true, false, false, false}},
      {"\n\r\n\r", {"", "", ""}, {true, false, false}},
      {"last line without an end", {"last line without an end"}, {false}},
      {"\n\nx", {"", "", "x"}, {true, true, false}},
      {a + "\r\n" + b + "\n" + c + "\rz", {a, b, c, "z"}, {false, true, false, false}},
      {b + "\n" + b + "\r\n" + b, {b, b, b}, {true, false, false}},
      {c + "\n" + c + "\n", {c, c}, {true, true}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text.substr(0, 40));
    const Split split = Lines(k.text);
    EXPECT_EQ(split.lines, k.lines);
    EXPECT_EQ(split.lone_lf, k.lone_lf);
  }
}

}  // namespace
}  // namespace zelvane
