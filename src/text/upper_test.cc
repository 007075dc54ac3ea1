/*
 * Checks the byte folds against paired tables of small letters and capitals, then over all 256
 * codes. Whatever is not in the small table must come back unchanged, so the two tests together
 * fix the result for every byte. The string tests cover length, the empty string and the limits of
 * ASCII-only folding.
 */
#include "text/upper.h"

#include <gtest/gtest.h>

namespace zelvane {
namespace {

// The letters that fold, small and capital at the same places, as code page
// 866 writes them: the 26 Latin letters and the 32 Russian letters, without
// \xf1 (small io).
const std::string kSmall =
    "abcdefghijklmnopqrstuvwxyz"
    "\xa0\xa1\xa2\xa3\xa4\xa5\xa6\xa7\xa8\xa9\xaa\xab\xac\xad\xae\xaf"   // a .. p
    "\xe0\xe1\xe2\xe3\xe4\xe5\xe6\xe7\xe8\xe9\xea\xeb\xec\xed\xee\xef";  // r .. ya
// Position ties the tables together: byte i here is the capital of byte i in kSmall, so an edit to
// one needs the same edit in the other.
const std::string kCapital =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    "\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8a\x8b\x8c\x8d\x8e\x8f"
    "\x90\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9a\x9b\x9c\x9d\x9e\x9f";

TEST(UpperChar, FoldsEachSmallLetterToItsCapital) {
  ASSERT_EQ(kSmall.size(), 58u);
  // The loop indexes both strings by kSmall's size, so unequal sizes must stop the test first.
  ASSERT_EQ(kCapital.size(), kSmall.size());
  for (size_t i = 0; i < kSmall.size(); ++i) {
    EXPECT_EQ(UpperChar(static_cast<uint8_t>(kSmall[i])), static_cast<uint8_t>(kCapital[i]))
        << "letter " << i;
  }
}

TEST(UpperChar, LeavesEveryOtherCodeAsItIs) {
  for (int c = 0; c < 256; ++c) {
    // The capitals are checked here too, as is 241, the small io that kSmall leaves out.
    if (kSmall.find(static_cast<char>(c)) != std::string::npos) continue;
    EXPECT_EQ(UpperChar(static_cast<uint8_t>(c)), c) << "code " << c;
  }
}

TEST(UpperChar, FixedPointsAndRangeEnds) {
  struct Case {
    int in, out;
  };
  // Both ends of each folding range with the codes just outside: 159 and 176 stay while 160 and
  // 175 fold to 128 and 143.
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
    // Capitals land in 65..90 and 128..159, outside the small ranges, so a second fold finds
    // nothing to change.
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
  // Only the last of the 255 bytes needs folding, which shows that the loop reaches the end.
  std::string full(254, 'A');
  full += 'z';
  UpperString(full);
  EXPECT_EQ(full.size(), 255u);
  EXPECT_EQ(full.back(), 'Z');
}

TEST(AsciiUpper, ChangesOnlyLatinSmallLetters) {
  EXPECT_EQ(AsciiUpper('d'), 'D');
  EXPECT_EQ(AsciiUpper('D'), 'D');
  // UpperChar would turn 160 into 128.
  EXPECT_EQ(AsciiUpper(160), 160);
  EXPECT_EQ(AsciiUpper('{'), '{');
}

TEST(SameIgnoringAsciiCase, FoldsOnlyLatinLetters) {
  EXPECT_TRUE(SameIgnoringAsciiCase("Sqd", "sQD"));
  EXPECT_TRUE(SameIgnoringAsciiCase("", ""));
  EXPECT_FALSE(SameIgnoringAsciiCase("sqd", "sqdx"));
  EXPECT_FALSE(SameIgnoringAsciiCase("\xa0", "\x80"));  // Cyrillic case is not ASCII case
  // These codes, 64 and 96, differ by 32 as a letter pair does, yet neither is a letter.
  EXPECT_FALSE(SameIgnoringAsciiCase("@", "`"));
}

}  // namespace
}  // namespace zelvane
