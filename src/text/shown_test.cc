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

// A character the locale's set maps to a C1 control is a '?' too: in UTF-8
// the pair C2 80 to C2 9F, in an 8-bit set the bytes that stand for one
// there; every other byte, other sets' letters among them, stays.
TEST(Shown, TheLocalesC1ControlsBecomeQuestionMarks) {
  struct Case {
    const char* codeset;
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"UTF-8",
       "a\xc2\x9b"
       "b\xc2\x80\xc2\x9f\xc2\xa0\x9b\xc2",
       "a?b??\xc2\xa0\x9b\xc2"},
      {"UTF-8", "\xc2\xc2\x9b\x1b", "\xc2??"},
      {"ISO-8859-1", "\x80\x9b\x9f\xa0\xc2", "???\xa0\xc2"},
      // Box drawing in KOI8-R, letters in CP1251 and code page 866.
      {"KOI8-R", "\x80\x9b\x9f", "\x80\x9b\x9f"},
      {"CP1251", "\x80\x9b\x9f", "\x80\x9b\x9f"},
      {"CP866", "\x80\x9b\x9f", "\x80\x9b\x9f"},
      {"ANSI_X3.4-1968", "\x9b\x07", "\x9b?"},
      {"", "\x9b\x07", "\x9b?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codeset);
    const TerminalControls controls(c.codeset);
    EXPECT_EQ(Shown(c.text, controls), c.shown);
    // Through the buffer a byte at a time, so that every pair is cut.
    std::ostringstream to;
    {
      ShownBuffer buffer(to.rdbuf(), controls);
      std::ostream out(&buffer);
      for (char byte : c.text) out.put(byte);
    }
    EXPECT_EQ(to.str(), c.shown);
  }
}

}  // namespace
}  // namespace zelvane
