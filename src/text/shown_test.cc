#include "text/shown.h"

#include <gtest/gtest.h>

#include <sstream>

namespace zelvane {
namespace {

TEST(Shown, ControlBytesBecomeQuestionMarks) {
  for (int b = 0; b < 256; ++b) {
    char c = static_cast<char>(b);
    bool control = (b < 32 || b == 127) && c != '\n' && c != '\t';
    EXPECT_EQ(Shown(c), control ? '?' : c) << b;
  }
  EXPECT_EQ(Shown(std::string_view("/x\x1b]0;PWNED\x07\r.cfg\tok\n\xa0\x7f")),
            "/x?]0;PWNED??.cfg\tok\n\xa0?");
}

// Written through the buffer by single bytes and by blocks longer than its
// chunk, the bytes arrive Shown and in order.
TEST(ShownBuffer, PassesEveryByteOnShown) {
  std::string text;
  for (int i = 0; i < 1500; ++i) text += static_cast<char>(i % 128);
  std::ostringstream to;
  ShownBuffer buffer(to.rdbuf());
  std::ostream out(&buffer);
  out << text << '\x1b';
  out.put('A');
  EXPECT_TRUE(out.flush());
  EXPECT_EQ(to.str(), Shown(text) + "?A");
}

}  // namespace
}  // namespace zelvane
