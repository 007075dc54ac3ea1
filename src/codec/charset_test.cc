#include "codec/charset.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace zelvane {
namespace {

// The character sets of the table, in its column order.
const char* const kSets[] = {"UTF-8", "KOI8-R", "CP1251", "CP866", "ANSI_X3.4-1968"};

// What the terminal gets for one code page 866 cell, set by set: the glyph
// where the set has it as a printable character, '?' (or a stand-in for the
// scroll marks) where it does not. In 8-bit sets the bytes 128 to 159 are
// never sent, as terminals read them as controls: KOI8-R's box drawing and
// CP866's capitals among them.
TEST(CellEncodingTest, OneTableThroughIconv) {
  struct Case {
    uint8_t cell;
    const char* sent[5];
  };
  // clang-format off
  const Case cases[] = {
      {'A',  {"A", "A", "A", "A", "A"}},
      {'~',  {"~", "~", "~", "~", "~"}},
      {' ',  {" ", " ", " ", " ", " "}},
      {0x80, {"А", "\xe1", "\xc0", "?", "?"}},       // А
      {0x9f, {"Я", "\xf1", "\xdf", "?", "?"}},       // Я
      {0xa0, {"а", "\xc1", "\xe0", "\xa0", "?"}},    // а
      {0xe0, {"р", "\xd2", "\xf0", "\xe0", "?"}},    // р
      {0xf0, {"Ё", "\xb3", "\xa8", "\xf0", "?"}},    // Ё
      {0xf1, {"ё", "\xa3", "\xb8", "\xf1", "?"}},    // ё
      {0xfc, {"№", "?", "\xb9", "\xfc", "?"}},       // №: not in KOI8-R
      {0xc9, {"╔", "\xa5", "?", "\xc9", "?"}},       // ╔: not in CP1251
      {0xb3, {"│", "?", "?", "\xb3", "?"}},          // │: KOI8-R has it at 129
      {0xdb, {"█", "?", "?", "\xdb", "?"}},          // █: KOI8-R has it at 141
      {0xf8, {"°", "?", "\xb0", "\xf8", "?"}},       // °: KOI8-R has it at 156
      {0xff, {"\u00a0", "?", "\xa0", "\xff", "?"}},  // no-break space
      // Control bytes are drawn, never sent.
      {30,   {"▲", "^", "^", "^", "^"}},
      {31,   {"▼", "v", "v", "v", "v"}},
      {27,   {"←", "?", "?", "?", "?"}},
      {13,   {"♪", "?", "?", "?", "?"}},
      {7,    {"•", "?", "?", "?", "?"}},
      {0,    {" ", " ", " ", " ", " "}},
      {127,  {"⌂", "?", "?", "?", "?"}},
  };
  // clang-format on
  for (int set = 0; set < 5; ++set) {
    CellEncoding encoding(kSets[set]);
    EXPECT_EQ(encoding.utf8(), set == 0);
    for (const Case& c : cases) {
      EXPECT_EQ(encoding.Of(c.cell), c.sent[set]) << kSets[set] << ": cell " << int(c.cell);
    }
  }
}

// Every cell is one character on screen: one byte in an 8-bit set, and never
// a byte the terminal would act on, in any set.
TEST(CellEncodingTest, NoCellReachesTheTerminalAsAControl) {
  for (const char* set :
       {"UTF-8", "KOI8-R", "CP1251", "CP866", "ISO-8859-5", "ANSI_X3.4-1968", "no such set"}) {
    CellEncoding encoding(set);
    for (int b = 0; b < 256; ++b) {
      const std::string& sent = encoding.Of(static_cast<uint8_t>(b));
      EXPECT_TRUE(encoding.utf8() || sent.size() == 1) << set << ": " << b;
      for (char c : sent) {
        auto u = static_cast<uint8_t>(c);
        EXPECT_TRUE(u >= 32 && u != 127) << set << ": " << b;
        EXPECT_TRUE(encoding.utf8() || u < 0x80 || u >= 0xa0) << set << ": " << b << " is C1";
      }
    }
  }
}

// What is typed in an 8-bit set comes back as the code page 866 byte of the
// same letter; a byte that stands for no such character is dropped.
TEST(CellEncodingTest, TypedLettersComeBackInCodePage866) {
  struct Case {
    const char* codeset;
    uint8_t typed;
    int key;
  };
  const Case cases[] = {
      {"KOI8-R", 'y', 'y'},       {"KOI8-R", 0xc1, 0xa0}, {"KOI8-R", 0xe1, 0x80},
      {"KOI8-R", 0xb3, 0xf0},     {"KOI8-R", 0x9b, -1},   {"CP1251", 0xe0, 0xa0},
      {"CP1251", 0xa8, 0xf0},     {"CP1251", 0x98, -1},   {"ISO-8859-5", 0xd0, 0xa0},
      {"CP866", 0xa0, 0xa0},      {"CP866", 0x80, -1},    {"ANSI_X3.4-1968", 0xd0, -1},
      {"ANSI_X3.4-1968", 27, 27},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CellEncoding(c.codeset).Typed(c.typed), c.key) << c.codeset << " " << int(c.typed);
  }
}

TEST(CellEncodingTest, AnUnknownSetIsAscii) {
  CellEncoding unknown("no such set");
  CellEncoding ascii("ANSI_X3.4-1968");
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(unknown.Of(static_cast<uint8_t>(b)), ascii.Of(static_cast<uint8_t>(b))) << b;
  }
}

TEST(CellEncodingTest, Utf8IsKnownByEitherName) {
  EXPECT_TRUE(IsUtf8Codeset("UTF-8"));
  EXPECT_TRUE(IsUtf8Codeset("utf8"));
  EXPECT_FALSE(IsUtf8Codeset("KOI8-R"));
  EXPECT_FALSE(IsUtf8Codeset("ANSI_X3.4-1968"));
}

// The locale variables as a case sets them (nullptr: unset), the test's own
// again afterwards.
class LocaleVariables {
 public:
  LocaleVariables(const char* lc_all, const char* lc_ctype, const char* lang) {
    const char* values[] = {lc_all, lc_ctype, lang};
    for (int i = 0; i < 3; ++i) {
      const char* was = std::getenv(kNames[i]);
      had_[i] = was != nullptr;
      if (had_[i]) was_[i] = was;
      if (values[i] == nullptr) {
        ::unsetenv(kNames[i]);
      } else {
        ::setenv(kNames[i], values[i], 1);
      }
    }
  }
  ~LocaleVariables() {
    for (int i = 0; i < 3; ++i) {
      if (had_[i]) {
        ::setenv(kNames[i], was_[i].c_str(), 1);
      } else {
        ::unsetenv(kNames[i]);
      }
    }
  }
  LocaleVariables(const LocaleVariables&) = delete;
  LocaleVariables& operator=(const LocaleVariables&) = delete;

 private:
  static constexpr const char* kNames[3] = {"LC_ALL", "LC_CTYPE", "LANG"};
  bool had_[3];
  std::string was_[3];
};

// The first variable set and not empty decides, as for setlocale; a name
// whose set is UTF-8 is UTF-8 even where no such locale is installed.
TEST(LocaleCodesetTest, TheFirstLocaleVariableSetDecides) {
  struct Case {
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    const char* codeset;
  };
  const Case cases[] = {
      {nullptr, nullptr, "C.UTF-8", "UTF-8"},
      {nullptr, nullptr, "xx_NOWHERE.utf8@modifier", "UTF-8"},
      {"", "", "C.UTF-8", "UTF-8"},
      {"C", nullptr, "C.UTF-8", "ANSI_X3.4-1968"},
      {nullptr, "C", "C.UTF-8", "ANSI_X3.4-1968"},
      {nullptr, "C.UTF-8", "C", "UTF-8"},
      {nullptr, nullptr, "POSIX", "ANSI_X3.4-1968"},
      {nullptr, nullptr, nullptr, "ANSI_X3.4-1968"},
      {"C.UTF-8", "C", "C", "UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lc_all ? c.lc_all : "-") + " " + (c.lc_ctype ? c.lc_ctype : "-") +
                 " " + (c.lang ? c.lang : "-"));
    const LocaleVariables set(c.lc_all, c.lc_ctype, c.lang);
    EXPECT_EQ(LocaleCodeset(), c.codeset);
  }
}

}  // namespace
}  // namespace zelvane
