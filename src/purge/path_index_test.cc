#include "purge/path_index.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "echoarea/area_line.h"
#include "text/upper.h"

namespace zelvane {
namespace {

TEST(PathIndex, FirstLineWhosePathFieldHoldsTheBase) {
  const std::string text =
      "; comment c:\\mail\\foobar\r\n"
      "EchoArea A\r\n"
      "EchoArea B c:\\mail\\echo\\foo -$\n"
      "EchoArea C C:\\MAIL\\ECHO\\FOO\r"
      "EchoArea D x" +
      std::string(250, 'y') + "ZZZZ\r\n" +
      // Read as split, the path field is X; after the indent, echo/shared.
      " echoarea X echo/shared\n";
  PathIndex index;
  index.Build(text);
  EXPECT_EQ(index.lines(), 6u);
  struct Case {
    const char* base;
    size_t line;
  };
  const Case cases[] = {
      {"FOOBAR", 0},  // a comment's third word counts too
      {"FOO", 0},
      {"ECHO\\FOO", 2},
      {"MAIL", 0},
      {"OO", 0},  // shorter than the index's threes
      {"", 0},    // held by any path field that is not empty
      {"BAZ", PathIndex::kNone},
      {"Y", 4},
      // Past the 255th character of a line too.
      {"ZZZZ", 4},
      // An indented line holds what either reading of it names.
      {"SHARED", 5},
      {"X", 4},
      {"O/SH", 5},
      // Never the two fields read as one.
      {"XECHO", PathIndex::kNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(index.FirstHolding(c.base), c.line) << c.base;
  }
  index.Build("EchoArea A\r\n");
  EXPECT_EQ(index.FirstHolding(""), PathIndex::kNone);
  EXPECT_EQ(index.FirstHolding("FOO"), PathIndex::kNone);
}

// The answer the index must give, by the plain way: fold each path field, the
// third word of the line as split and the third word after its indent, and
// search both, line by line.
size_t FirstByLookingAtEachLine(const std::vector<std::string>& lines, std::string_view base) {
  for (size_t line = 0; line < lines.size(); ++line) {
    for (std::string_view view : {AreaPathView(lines[line]), LinePathView(lines[line])}) {
      std::string field(view);
      UpperString(field);
      if (!field.empty() && field.find(base) != std::string::npos) return line;
    }
  }
  return PathIndex::kNone;
}

// Random areas files over a few characters, so that bases share their threes
// with many fields without being in them; the bases are pieces of fields and
// strings of those characters, folded.
class RandomAreas {
 public:
  explicit RandomAreas(unsigned seed) : random_(seed) {}

  std::string Word(size_t most) {
    static const std::string kChars = "aAbB\\:.x\xa0\x80\xe0";
    std::string word(Below(most + 1), ' ');
    for (char& c : word) c = kChars[Below(kChars.size())];
    return word;
  }
  std::string Line() {
    static const char* const kShapes[] = {"EchoArea T ", "; c ", "  echoarea T\t", "EchoArea T"};
    std::string line = kShapes[Below(4)] + Word(12);
    if (Below(3) == 0) line += " -$";
    return line;
  }
  std::string LineEnd() {
    static const char* const kEnds[] = {"\r\n", "\n", "\r"};
    return kEnds[Below(3)];
  }
  std::string Base(const std::vector<std::string>& lines) {
    std::string base;
    if (Below(2) == 0) {
      const std::string& line = lines[Below(lines.size())];
      const std::string field(Below(2) == 0 ? AreaPathView(line) : LinePathView(line));
      const size_t at = Below(field.size() + 1);
      base = field.substr(at, Below(field.size() - at + 1));
    } else {
      base = Word(6);
    }
    UpperString(base);
    return base;
  }

 private:
  size_t Below(size_t n) { return static_cast<size_t>(random_() % n); }
  std::mt19937 random_;
};

// The filter by threes may only pass over lines that cannot hold the base.
TEST(PathIndex, AgreesWithALookAtEachLine) {
  size_t found = 0;
  size_t missed = 0;
  for (unsigned seed = 1; seed <= 200; ++seed) {
    SCOPED_TRACE(seed);
    RandomAreas random(seed);
    std::vector<std::string> lines(1 + seed % 60);
    std::string text;
    for (std::string& line : lines) {
      line = random.Line();
      text += line + random.LineEnd();
    }
    PathIndex index;
    index.Build(text);
    ASSERT_EQ(index.lines(), lines.size());
    for (int i = 0; i < 40; ++i) {
      const std::string base = random.Base(lines);
      const size_t want = FirstByLookingAtEachLine(lines, base);
      ASSERT_EQ(index.FirstHolding(base), want) << "base " << base;
      ASSERT_EQ(index.Holds(base), want != PathIndex::kNone) << "base " << base;
      ++(want == PathIndex::kNone ? missed : found);
    }
    // A field's last name, whole, as a live base mostly is; and that name
    // with one more letter, which only a longer name holds.
    for (const std::string& line : lines) {
      std::string name(AreaPathView(line));
      name = name.substr(name.find_last_of("\\/") + 1);
      UpperString(name);
      for (const std::string& base : {name, name + "Q"}) {
        ASSERT_EQ(index.Holds(base), FirstByLookingAtEachLine(lines, base) != PathIndex::kNone)
            << "base " << base;
      }
    }
  }
  // Both answers were asked for often.
  EXPECT_GT(found, 1000u);
  EXPECT_GT(missed, 1000u);
}

}  // namespace
}  // namespace zelvane
