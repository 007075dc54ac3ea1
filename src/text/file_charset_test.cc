#include "text/file_charset.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace zelvane {
namespace {

constexpr const char* kSmall = "абвгдеёжзийклмнопрстуфхцчшщъыьэюя";
constexpr const char* kCapital = "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ";

// The 33 Russian letters fold to their capitals in every set, and the bytes
// pin down that each set's own table is used: KOI8-R's 0xB3 is a capital,
// CP1251's a small letter.
TEST(FileCharsetFolding, EachSetFoldsItsOwnLetters) {
  struct Case {
    const char* set;
    const char* small;
    const char* capital;
  };
  const Case cases[] = {
      {"KOI8-R", "\xc1\xd1\xa3z", "\xe1\xf1\xb3Z"},          // а я ё z
      {"CP1251", "\xe0\xff\xb8\xb3z", "\xc0\xdf\xa8\xb2Z"},  // а я ё і z
      {"UTF-8", "аяёіґz", "АЯЁІҐZ"},
      {"CP866", "\xa0\xef\xf1z", "\x80\x9f\xf1Z"},  // code page 866 as always: ё stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    FileCharset charset(c.set, "UTF-8");
    EXPECT_EQ(charset.folding().Folded(c.small), c.capital);
    EXPECT_EQ(charset.folding().Folded(c.capital), c.capital);
    if (std::string(c.set) == "CP866") continue;
    const std::string small = charset.FromLocale(kSmall);
    EXPECT_EQ(charset.ToLocale(charset.folding().Folded(small)), kCapital);
  }
}

TEST(FileCharsetFolding, OnlyLettersFoldAndLengthsStay) {
  FileCharset koi8("KOI8-R", "");
  FileCharset cp1251("CP1251", "");
  for (int b = 0x80; b < 0xc0; ++b) {
    const std::string byte(1, static_cast<char>(b));
    // KOI8-R: box drawing, signs, ё and Ё; nothing folds but ё.
    EXPECT_EQ(koi8.folding().Folded(byte), b == 0xa3 ? "\xb3" : byte) << b;
  }
  EXPECT_EQ(cp1251.folding().Folded("\x85\x96\xb9"), "\x85\x96\xb9");  // … – №
  FileCharset utf8("utf-8", "");
  // A lone lead byte, a cut sequence and a three-byte character stay as they are.
  const std::string odd =
      "\xd0 \xd1"
      "\xe2\x84\x96"
      "я";
  EXPECT_EQ(utf8.folding().Folded(odd),
            "\xd0 \xd1"
            "\xe2\x84\x96"
            "Я");
  EXPECT_EQ(utf8.folding().Folded(odd).size(), odd.size());
}

TEST(FileCharset, WithoutASetNothingIsConverted) {
  const FileCharset none;
  const std::string bytes = "\xc1\xd1\xff\x01 A";
  EXPECT_FALSE(none.on());
  EXPECT_EQ(none.ToCells(bytes), bytes);
  EXPECT_EQ(none.ToLocale(bytes), bytes);
  EXPECT_EQ(none.FromLocale(bytes), bytes);
  std::string typed;
  EXPECT_TRUE(none.FromCells(bytes, &typed));
  EXPECT_EQ(typed, bytes);
  EXPECT_EQ(none.folding().Folded("a\xa0\xe0"), "A\x80\x90");
}

// Tags sort by these ranks: byte order, except KOI8-R and CP1251, whose
// letters take code page 866's order (ASCII, А..Я, а..п, р..я, Ё, ё), then
// what 866 lacks, or shows only as the glyph of a control byte, by its own byte.
TEST(FileCharset, TagRanksFollowCodePage866ForKoi8AndCp1251) {
  for (const char* set : {"", "CP866", "UTF-8"}) {
    const FileCharset charset = *set ? FileCharset(set, "UTF-8") : FileCharset();
    EXPECT_EQ(charset.tag_ranks(), ByteOrderRanks()) << set;
  }
  struct Case {
    const char* set;
    std::string in866;   // after the letters, characters 866 has, in its order
    std::string lacked;  // characters 866 lacks, in byte order
  };
  const Case cases[] = {
      // No-break space is 866's last byte, so what follows it comes after all of 866.
      // ≤ and © it lacks.
      {"KOI8-R", "\x9a", "\x98\xbf"},
      // № and no-break space are in 866; Ђ is not, 0x98 decodes to nothing,
      // § is only a control byte's glyph there.
      {"CP1251", "\xb9\xa0", "\x80\x98\xa7"},
  };
  const std::string letters =
      "0Az~АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмнопрстуфхцчшщъыьэюяЁё";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    const FileCharset charset(c.set, "UTF-8");
    const std::string bytes = charset.FromLocale(letters) + c.in866 + c.lacked;
    ASSERT_EQ(bytes.size(), 4 + 66 + c.in866.size() + c.lacked.size());
    const ByteRanks& ranks = charset.tag_ranks();
    for (size_t i = 0; i < 4; ++i)
      EXPECT_EQ(ranks[static_cast<uint8_t>(bytes[i])], static_cast<uint8_t>(bytes[i]));
    for (size_t i = 1; i < bytes.size(); ++i) {
      EXPECT_LT(ranks[static_cast<uint8_t>(bytes[i - 1])], ranks[static_cast<uint8_t>(bytes[i])])
          << i;
    }
  }
}

TEST(FileCharset, KnowsTheFourSetsInAnyCase) {
  for (const char* name : {"CP866", "koi8-r", "Cp1251", "UTF-8", "utf-8"}) {
    EXPECT_TRUE(FileCharset::Known(name)) << name;
  }
  for (const char* name : {"", "KOI8", "UTF8X", "ISO-8859-5", "cp 1251"}) {
    EXPECT_FALSE(FileCharset::Known(name)) << name;
  }
}

// The screen gets code page 866 cells, one a character: "Мир" is 80 88 a0
// there. What a set cannot decode, or code page 866 lacks, is one '?'.
TEST(FileCharset, ToCellsOneCellACharacter) {
  struct Case {
    const char* set;
    std::string text;
    std::string cells;
  };
  const Case cases[] = {
      {"KOI8-R", "\xed\xc9\xd2.A", "\x8c\xa8\xe0.A"},
      {"CP1251", "\xcc\xe8\xf0.A", "\x8c\xa8\xe0.A"},
      {"UTF-8", "Мир.A", "\x8c\xa8\xe0.A"},
      {"CP866", "\x8c\xa8\xe0.A\xb3", "\x8c\xa8\xe0.A\xb3"},
      {"CP1251", "\x98", "?"},  // no character in CP1251
      {"CP1251", "\xb3", "?"},  // і: code page 866 lacks it
      {"UTF-8",
       "\xff"
       "a\xd0",
       "?a?"},                            // not UTF-8; a cut sequence
      {"UTF-8", "\xe2\x84\x96", "\xfc"},  // № is one cell
      {"KOI8-R", std::string("\x01\x1e", 2), std::string("\x01\x1e", 2)},
  };
  for (const Case& c : cases) {
    FileCharset charset(c.set, "UTF-8");
    EXPECT_EQ(charset.ToCells(c.text), c.cells) << c.set << " " << c.text;
  }
}

// Code page 866 named is the screen's own set: every byte its own cell.
TEST(FileCharset, Cp866CellsAreTheBytes) {
  const FileCharset cp866("CP866", "UTF-8");
  for (int b = 0; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    EXPECT_EQ(cp866.ToCells(byte), byte) << b;
  }
}

// Every file set through every locale: UTF-8, KOI8-R, and the C locale's raw bytes.
TEST(FileCharset, ToLocaleAndBackForEachSet) {
  struct Case {
    const char* set;
    std::string text;  // "Мир", then what the set cannot decode
    const char* utf8;
    const char* koi8;
  };
  const Case cases[] = {
      {"KOI8-R", "\xed\xc9\xd2", "Мир", "\xed\xc9\xd2"},
      {"CP1251", "\xcc\xe8\xf0", "Мир", "\xed\xc9\xd2"},
      {"UTF-8", "Мир", "Мир", "\xed\xc9\xd2"},
      {"CP1251", "\xb3\x98", "і?", "??"},  // KOI8-R lacks і
      {"UTF-8", "\xd0\xff", "??", "??"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.set) + " " + c.text);
    EXPECT_EQ(FileCharset(c.set, "UTF-8").ToLocale(c.text), c.utf8);
    EXPECT_EQ(FileCharset(c.set, "KOI8-R").ToLocale(c.text), c.koi8);
    EXPECT_EQ(FileCharset(c.set, "ANSI_X3.4-1968").ToLocale(c.text), c.text);
  }
  for (const Case& c : {cases[0], cases[1], cases[2]}) {
    SCOPED_TRACE(c.set);
    EXPECT_EQ(FileCharset(c.set, "UTF-8").FromLocale(c.utf8), c.text);
    EXPECT_EQ(FileCharset(c.set, "KOI8-R").FromLocale(c.koi8), c.text);
    EXPECT_EQ(FileCharset(c.set, "ANSI_X3.4-1968").FromLocale(c.text), c.text);
  }
  // A tag that does not convert is taken as the file's own bytes.
  EXPECT_EQ(FileCharset("KOI8-R", "UTF-8").FromLocale("\xed\xc9\xd2"), "\xed\xc9\xd2");
  EXPECT_EQ(FileCharset("KOI8-R", "UTF-8").FromLocale("№"), "№");
}

TEST(FileCharset, TypedCellsInTheFilesSet) {
  std::string text;
  EXPECT_TRUE(FileCharset("KOI8-R", "").FromCells("\x8c\xa8\xe0.a", &text));
  EXPECT_EQ(text, "\xed\xc9\xd2.a");
  EXPECT_TRUE(FileCharset("UTF-8", "").FromCells("\x8c\xa8\xe0", &text));
  EXPECT_EQ(text, "Мир");
  EXPECT_TRUE(FileCharset("CP1251", "").FromCells("\x8c\xa8\xe0", &text));
  EXPECT_EQ(text, "\xcc\xe8\xf0");
  // Box drawing: CP1251 has none.
  EXPECT_FALSE(FileCharset("CP1251", "").FromCells("\xc9", &text));
}

TEST(LocaleBuffer, ConvertsLineByLineOnceTheSetIsKnown) {
  std::ostringstream to;
  FileCharset charset;
  {
    LocaleBuffer buffer(to.rdbuf(), charset);
    std::ostream out(&buffer);
    out << "\xed\xc9\xd2\n";
    charset = FileCharset("KOI8-R", "UTF-8");
    out << "\xed\xc9"
        << "\xd2\n\xed";
  }
  EXPECT_EQ(to.str(), "\xed\xc9\xd2\nМир\nМ");
}

}  // namespace
}  // namespace zelvane
