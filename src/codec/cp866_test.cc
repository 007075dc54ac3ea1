/*
 * Checks the glyph mapping in both directions, the UTF-8 writer at each encoded length, and the
 * choice among locale variables. The locale cases pass their names as arguments, so the process
 * environment plays no part.
 */
#include "codec/cp866.h"

#include <gtest/gtest.h>

#include <string>

namespace zelvane {
namespace {

TEST(Cp866Test, EveryGlyphMapsBackToItsByte) {
  // Starts at 1: byte 0 shows as a space, which comes back as 32.
  for (int b = 1; b < 256; ++b) {
    EXPECT_EQ(Cp866FromUnicode(Cp866ToUnicode(static_cast<uint8_t>(b))), b) << b;
  }
  EXPECT_EQ(Cp866FromUnicode(U'é'), -1);
  // No byte shows code point 0, not even byte 0.
  EXPECT_EQ(Cp866FromUnicode(0), -1);
}

TEST(Cp866Test, Utf8Encoding) {
  std::string out;
  // One code point for each length, from one byte to four.
  for (char32_t cp : {U'A', U'\u00e9', U'\u2550', U'\U0001F600'}) AppendUtf8(out, cp);
  EXPECT_EQ(out, "A\u00e9\u2550\U0001F600");
}

TEST(Cp866Test, LocaleDecidesUtf8) {
  struct Case {
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    bool utf8;
  };
  const Case cases[] = {
      {nullptr, nullptr, "C.UTF-8", true},
      {nullptr, nullptr, "en_US.utf8", true},
      {nullptr, nullptr, "ru_RU.KOI8-R", false},
      {nullptr, nullptr, nullptr, false},
      {"", "", "C", false},
      {"C", nullptr, "en_US.UTF-8", false},  // LC_ALL wins
      {"", "ru_RU.UTF-8", "C", true},        // an empty one counts as unset
      {nullptr, "POSIX", "en_US.UTF-8", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LocaleIsUtf8(c.lc_all, c.lc_ctype, c.lang), c.utf8)
        << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_ctype ? c.lc_ctype : "-") << " "
        << (c.lang ? c.lang : "-");
  }
}

}  // namespace
}  // namespace zelvane
