#include "text/line_text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace zelvane {
namespace {

TEST(LineText, AViewRefersAndACopyOwns) {
  std::string source = "EchoArea A a";
  LineText view = LineText::ViewOf(source);
  LineText copy = source;
  EXPECT_EQ(view.view().data(), source.data());
  EXPECT_NE(copy.view().data(), source.data());
  source[9] = 'B';
  EXPECT_EQ(view, "EchoArea B a");
  EXPECT_EQ(copy, "EchoArea A a");
  source.clear();
  // Copies of a copy own their text too; copies of a view refer on.
  LineText again = copy;
  LineText moved = std::move(copy);
  EXPECT_EQ(again, "EchoArea A a");
  EXPECT_EQ(moved, "EchoArea A a");
  EXPECT_NE(again.view().data(), moved.view().data());
  EXPECT_EQ(LineText::ViewOf(moved).view().data(), moved.view().data());
}

TEST(LineText, SwapsAndConvertsLikeAString) {
  LineText a = std::string("EchoArea A a");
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
