/*
 * Checks how CP866 bytes become terminal output, on UTF-8 terminals and on others. Chosen bytes
 * are held to exact output, then all 256 go through both modes to show that no control gets out.
 * The remaining tests cover the way back from Unicode, the UTF-8 encoder and the choice of mode
 * from the locale variables.
 */
#include "platform/cp866.h"

#include <gtest/gtest.h>

#include <string>

namespace zelvane {
namespace {

std::string Shown(uint8_t byte, bool utf8) {
  std::string out;
  AppendCp866(out, byte, utf8);
  return out;
}

TEST(Cp866Test, ShowsEachByteAsItsGlyph) {
  struct Case {
    uint8_t byte;
    const char* utf8;
    const char* plain;  // on a terminal that is not UTF-8
  };
  const Case cases[] = {
      {'A', "A", "A"},
      {' ', " ", " "},
      {'~', "~", "~"},
      {0x80, "А", "?"},
      {0x9f, "Я", "?"},
      {0xa0, "а", "\xa0"},
      {0xaf, "п", "\xaf"},
      {0xe0, "р", "\xe0"},
      {0xef, "я", "\xef"},
      {0xf0, "Ё", "\xf0"},
      {0xf1, "ё", "\xf1"},
      {0xfc, "№", "\xfc"},
      {0xb0, "░", "\xb0"},
      {0xb3, "│", "\xb3"},
      {0xc4, "─", "\xc4"},
      {0xc9, "╔", "\xc9"},
      {0xbc, "╝", "\xbc"},
      {0xc5, "┼", "\xc5"},
      {0xdb, "█", "\xdb"},
      {0xdf, "▀", "\xdf"},
      {0xff, "\u00a0", "\xff"},
      // Control bytes are drawn, never sent.
      {30, "▲", "^"},
      {31, "▼", "v"},
      {27, "←", "?"},
      {9, "○", "?"},
      {10, "◙", "?"},
      {13, "♪", "?"},
      {7, "•", "?"},
      {1, "☺", "?"},
      {0, " ", " "},
      {127, "⌂", "?"},
  };
  for (const Case& c : cases) {
    // The cast makes a failure print the byte's number; a uint8_t would be streamed as a
    // character.
    EXPECT_EQ(Shown(c.byte, true), c.utf8) << int(c.byte);
    EXPECT_EQ(Shown(c.byte, false), c.plain) << int(c.byte);
  }
}

TEST(Cp866Test, NoByteReachesTheTerminalAsAControl) {
  for (int b = 0; b < 256; ++b) {
    for (bool utf8 : {true, false}) {
      for (char c : Shown(static_cast<uint8_t>(b), utf8)) {
        auto u = static_cast<uint8_t>(c);
        EXPECT_TRUE(u >= 32 && u != 127) << b << (utf8 ? " utf8" : " plain");
        // UTF-8 may hold these values as continuation bytes: 0x80 is shown as U+0410, which is D0
        // 90, so the range is barred only in plain output.
        if (!utf8) {
          EXPECT_FALSE(u >= 0x80 && u < 0xa0) << b << " is a C1 control";
        }
      }
    }
  }
}

TEST(Cp866Test, EveryGlyphMapsBackToItsByte) {
  // Byte 0 is left out: it shows as a blank, as byte 32 does, and code point 0 must give -1.
  for (int b = 1; b < 256; ++b) {
    EXPECT_EQ(Cp866FromUnicode(Cp866ToUnicode(static_cast<uint8_t>(b))), b) << b;
  }
  EXPECT_EQ(Cp866FromUnicode(U'é'), -1);
  EXPECT_EQ(Cp866FromUnicode(0), -1);
}

TEST(Cp866Test, Utf8Encoding) {
  std::string out;
  // One code point for each UTF-8 length, from one byte to four.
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
  // The first variable that is neither null nor empty decides alone, so "POSIX" in the second
  // beats a UTF-8 LANG.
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
