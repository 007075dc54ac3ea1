#include "run/prompt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/console.h"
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
    node.console.Pause(1);
    node.console.Type(c.keys);
    node.console.Key(kEsc);
    EXPECT_EQ(AskYesNo(run, [] {}), c.answer);
    EXPECT_EQ(node.console.keys_left(), 1u);
    EXPECT_EQ(node.console.transcript(), "");
    EXPECT_TRUE(node.console.tones().empty());
  }
}

// Only a key that arrives after the question is asked answers it: what came
// before, with the question's own key or earlier on the virtual clock, is dropped.
TEST(AskYesNo, KeysTypedBeforeTheQuestionNeverAnswerIt) {
  struct Typed {
    int at_ms;
    char key;
  };
  struct AskCase {
    const char* what;
    int asked_at_ms;
    std::vector<Typed> typed;
    bool answer;
  };
  const AskCase cases[] = {
      {"a yes typed with the question's key", 0, {{0, 'y'}, {1, 'n'}}, false},
      {"a no typed with it", 0, {{0, 'n'}, {0, 'N'}, {1, 'y'}}, true},
      {"keys typed while the clock ran", 500, {{400, 'y'}, {500, 'Y'}, {501, 'n'}}, false},
      {"the first key after it", 500, {{501, 'y'}, {502, 'n'}}, true},
  };
  for (const AskCase& c : cases) {
    SCOPED_TRACE(c.what);
    Node node;
    RunState run = node.State();
    int at = 0;
    for (const Typed& t : c.typed) {
      node.console.Pause(t.at_ms - at);
      at = t.at_ms;
      node.console.Key(static_cast<uint8_t>(t.key));
    }
    node.console.Wait(c.asked_at_ms);
    EXPECT_EQ(AskYesNo(run, [] {}), c.answer);
  }
}

}  // namespace
}  // namespace zelvane
