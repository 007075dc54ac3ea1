#include "text/upper.h"

#include <gtest/gtest.h>

namespace zelvane {
namespace {

TEST(UpperChar, MapsExactlyTheLatinAndRussianLowerCaseRanges) {
  for (int c = 0; c < 256; ++c) {
    int expected = c;
    if (c >= 97 && c <= 122) expected = c - 32;
    if (c >= 160 && c <= 175) expected = c - 32;
    if (c >= 224 && c <= 239) expected = c - 80;
    EXPECT_EQ(UpperChar(static_cast<uint8_t>(c)), expected) << "code " << c;
  }
}

TEST(UpperChar, FixedPointsAndRangeEnds) {
  struct Case {
    int in, out;
  };
  const Case cases[] = {
      {96, 96},   {123, 123}, {127, 127}, {128, 128}, {159, 159}, {176, 176},
      {223, 223}, {240, 240}, {241, 241}, {255, 255}, {97, 65},   {122, 90},
      {160, 128}, {175, 143}, {224, 144}, {239, 159},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UpperChar(static_cast<uint8_t>(c.in)), c.out) << "code " << c.in;
  }
}

TEST(UpperChar, IsIdempotent) {
  for (int c = 0; c < 256; ++c) {
    uint8_t once = UpperChar(static_cast<uint8_t>(c));
    EXPECT_EQ(UpperChar(once), once) << "code " << c;
  }
}

TEST(UpperString, FoldsEveryCharacterAndKeepsTheLength) {
  std::string yes = "Yes";
  std::string no = "No";
  std::string empty;
  UpperString(yes);
  UpperString(no);
  UpperString(empty);
  EXPECT_EQ(yes, "YES");
  EXPECT_EQ(no, "NO");
  EXPECT_EQ(empty, "");
  std::string full(254, 'A');
  full += 'z';
  UpperString(full);
  EXPECT_EQ(full.size(), 255u);
  EXPECT_EQ(full.back(), 'Z');
}

TEST(AsciiUpper, ChangesOnlyLatinSmallLetters) {
  EXPECT_EQ(AsciiUpper('d'), 'D');
  EXPECT_EQ(AsciiUpper('D'), 'D');
  EXPECT_EQ(AsciiUpper(160), 160);
  EXPECT_EQ(AsciiUpper('{'), '{');
}

TEST(SameIgnoringAsciiCase, FoldsOnlyLatinLetters) {
  EXPECT_TRUE(SameIgnoringAsciiCase("Sqd", "sQD"));
  EXPECT_TRUE(SameIgnoringAsciiCase("", ""));
  EXPECT_FALSE(SameIgnoringAsciiCase("sqd", "sqdx"));
  EXPECT_FALSE(SameIgnoringAsciiCase("\xa0", "\x80"));  // Cyrillic case is not ASCII case
  EXPECT_FALSE(SameIgnoringAsciiCase("@", "`"));
}

TEST(SwapStrings, ExchangesContentsAndLengths) {
  std::string a(255, 'x');
  std::string b;
  SwapStrings(a, b);
  EXPECT_EQ(a, "");
  EXPECT_EQ(b, std::string(255, 'x'));
  std::string c = "short";
  std::string d = "a longer one";
  SwapStrings(c, d);
  EXPECT_EQ(c, "a longer one");
  EXPECT_EQ(d, "short");
}

}  // namespace
}  // namespace zelvane
