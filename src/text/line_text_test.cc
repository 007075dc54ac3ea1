#include "text/line_text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "testing/kept_lines.h"

namespace zelvane {
namespace {

TEST(LineText, AViewRefersAndItsCopiesReferOn) {
  std::string source = "EchoArea A a";
  LineText view = LineText::ViewOf(source);
  EXPECT_EQ(view.view().data(), source.data());
  source[9] = 'B';
  EXPECT_EQ(view, "EchoArea B a");
  LineText again = view;
  EXPECT_EQ(again.view().data(), source.data());
  EXPECT_EQ(LineText::ViewOf(again).view().data(), again.view().data());
}

// What tests make their records of: a kept line outlives the string it was
// made from, and stays where it is as more lines are kept.
TEST(LineText, AKeptLineOutlivesItsSource) {
  KeptLines kept;
  std::string source = "EchoArea A a";
  LineText line = kept.Keep(source);
  EXPECT_NE(line.view().data(), source.data());
  source[9] = 'B';
  source.clear();
  const char* at = line.view().data();
  for (int i = 0; i < 1000; ++i) kept.Keep("EchoArea X" + std::to_string(i));
  EXPECT_EQ(line, "EchoArea A a");
  EXPECT_EQ(line.view().data(), at);
}

TEST(LineText, SwapsAndConvertsLikeAString) {
  KeptLines kept;
  LineText a = kept.Keep("EchoArea A a");
  std::string b = "EchoArea B b";
  LineText c = LineText::ViewOf(b);
  std::swap(a, c);
  EXPECT_EQ(a, "EchoArea B b");
  EXPECT_EQ(c, "EchoArea A a");
  std::string text = c;
  EXPECT_EQ(text, "EchoArea A a");
  EXPECT_EQ(c.substr(9, 1), "A");
  EXPECT_TRUE(LineText().empty());
}

}  // namespace
}  // namespace zelvane
