#include "run/prompt.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "testing/fixture.h"

namespace zelvane {
namespace {

TEST(Beep, SoundsTwoThousandHertzForHalfASecond) {
  Node node;
  RunState run = node.State();
  Beep(run);
  ASSERT_EQ(node.console.tones().size(), 1u);
  EXPECT_EQ(node.console.tones()[0].hertz, 2000);
  EXPECT_EQ(node.console.tones()[0].start_ms, 0);
  EXPECT_EQ(node.console.tones()[0].stop_ms, 500);
  EXPECT_EQ(node.console.now_ms(), 500);
}

TEST(AskYesNo, WaitsForYOrNInEitherCase) {
  // Key values; each 0 is an extended key's first half, its scan code next.
  struct AskCase {
    std::string keys;
    bool answer;
  };
  const AskCase cases[] = {
      {"y", true},
      {"Y", true},
      {"n", false},
      {"N", false},
      {std::string("x\0\x50\r1y", 6), true},
      // Neither half of an extended key is an answer, whatever its scan code.
      {std::string("\0\x15\0\x31n", 5), false},
  };
  for (const AskCase& c : cases) {
    Node node;
    RunState run = node.State();
    node.console.Type(c.keys);
    node.console.Key(kEsc);
    EXPECT_EQ(AskYesNo(run), c.answer);
    EXPECT_EQ(node.console.keys_left(), 1u);
    EXPECT_EQ(node.console.transcript(), "");
    EXPECT_TRUE(node.console.tones().empty());
  }
}

}  // namespace
}  // namespace zelvane
