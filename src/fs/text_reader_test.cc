#include "fs/text_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "testing/file_probes.h"
#include "testing/fixture.h"

namespace zelvane {
namespace {

std::vector<std::string> ReadAll(Files& files, const std::string& name, LineEnd* style = nullptr,
                                 Character26 character26 = Character26::kEndsText) {
  TextReader reader(character26);
  EXPECT_TRUE(reader.Open(files, name));
  std::vector<std::string> lines;
  std::string line;
  while (NextLine(reader, &line)) lines.push_back(line);
  if (style) *style = FirstLineEnd(reader.text());
  reader.Close();
  return lines;
}

TEST(TextReader, LineRules) {
  using Lines = std::vector<std::string>;
  struct Case {
    std::string bytes;
    Lines lines;
    LineEnd style;
    Character26 character26 = Character26::kEndsText;
  };
  constexpr Character26 kOrdinary = Character26::kOrdinary;
  const Case cases[] = {
      {"", {}, LineEnd::kCrLf},
      {"a\r\nb\r\n", {"a", "b"}, LineEnd::kCrLf},
      {"a\r\nb", {"a", "b"}, LineEnd::kCrLf},
      {"a\nb\n", {"a", "b"}, LineEnd::kLf},
      {"a\rb\r", {"a", "b"}, LineEnd::kCrLf},
      {"a\r\n\r\nb", {"a", "", "b"}, LineEnd::kCrLf},
      {"a\n\r\nb", {"a", "", "b"}, LineEnd::kLf},
      // The split literals keep the next letter out of the hex escapes.
      // clang-format off
      {"a\r\nb\x1a" "c\r\n", {"a", "b"}, LineEnd::kCrLf},
      {"\x1a" "a", {}, LineEnd::kCrLf},
      {"a\r\nb\x1a" "c\r\n", {"a", "b\x1a" "c"}, LineEnd::kCrLf, kOrdinary},
      {"\x1a" "a", {"\x1a" "a"}, LineEnd::kCrLf, kOrdinary},
      // A byte-order mark goes, only whole and only at the start.
      {"\xEF\xBB\xBF" "a\nb\n", {"a", "b"}, LineEnd::kLf},
      {"\xEF\xBB\xBF" "a\r\n", {"a"}, LineEnd::kCrLf, kOrdinary},
      {"\xEF\xBB\xBF", {}, LineEnd::kCrLf},
      {"\xEF\xBB" "a", {"\xEF\xBB" "a"}, LineEnd::kCrLf},
      {"a\n\xEF\xBB\xBF" "b", {"a", "\xEF\xBB\xBF" "b"}, LineEnd::kLf},
      // clang-format on
      {"a\r\r\nb", {"a", "", "b"}, LineEnd::kCrLf},
      {std::string("n\0l\r\n", 5), {std::string("n\0l", 3)}, LineEnd::kCrLf},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    Node node;
    node.Put("f.txt", c.bytes);
    LineEnd style;
    EXPECT_EQ(ReadAll(node.files, "f.txt", &style, c.character26), c.lines);
    EXPECT_EQ(style, c.style);
  }
}

TEST(TextReader, LongLinesComeBackWhole) {
  Node node;
  std::string long_line(100000, 'x');
  node.Put("f.txt", long_line + "\r\nshort\r\n");
  EXPECT_EQ(ReadAll(node.files, "f.txt"), (std::vector<std::string>{long_line, "short"}));
}

// A reader that keeps its storage reads one file again and again, and tells
// whether it holds what it held: compared block by block, a difference in
// any block, or in the length, counts, and the text is then the new one.
TEST(TextReader, KeptStorageTellsWhetherTheFileIsAsBefore) {
  Node node;
  const std::string big(300000, 'x');  // more than one block of the comparison
  struct Step {
    std::string bytes;
    bool same;
  };
  const Step steps[] = {
      {big + "\r\n", false},
      {big + "\r\n", true},
      {"y" + big.substr(1) + "\r\n", false},
      {"y" + big.substr(1) + "\r\n", true},
      {big.substr(0, 200000) + "z" + big.substr(200001) + "\r\n", false},
      {big, false},
      {big + "\r\nmore", false},
      {"", false},
      // The split literals keep the next letter out of the \x1a escape.
      // clang-format off
      {"a\x1a" "b", false},
      {"a\x1a" "b", true},
      // clang-format on
  };
  TextReader reader;
  reader.KeepStorage();
  int i = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(i++);
    node.Put("f.txt", step.bytes);
    ASSERT_TRUE(reader.Open(node.files, "f.txt"));
    EXPECT_EQ(reader.same_as_before(), step.same);
    std::string_view text = reader.text();
    EXPECT_EQ(text, std::string_view(step.bytes).substr(0, step.bytes.find('\x1a')));
    reader.Close();
  }
}

// Holds compares a file with bytes held elsewhere block by block, never
// reading it whole: a difference in any block, or in the length, counts, and
// a name it cannot open holds nothing.
TEST(TextReader, HoldsTellsWhetherTheFileHoldsTheBytes) {
  const std::string big(300000, 'x');  // more than one block of the comparison
  const std::string held = big + "\r\n\x1a" + "after";
  struct Case {
    std::string file;
    bool holds;
  };
  const Case cases[] = {
      {held, true},
      {"y" + held.substr(1), false},
      {held.substr(0, 200000) + "z" + held.substr(200001), false},
      {held.substr(0, held.size() - 1) + "?", false},
      {held.substr(0, held.size() - 1), false},
      {held + "\r\n", false},
      {"", false},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(i++);
    Node node;
    node.Put("f.txt", c.file);
    TextReader reader(Character26::kOrdinary);
    EXPECT_EQ(reader.Holds(node.files, "f.txt", held), c.holds);
    EXPECT_FALSE(reader.is_open());
  }
  Node node;
  TextReader reader;
  EXPECT_FALSE(reader.Holds(node.files, "missing.txt", ""));
  node.Put("empty.txt", "");
  EXPECT_TRUE(reader.Holds(node.files, "empty.txt", ""));
}

// The lines' text leaves out the byte-order mark, and what a character 26
// ends where it ends the text; the bytes hold all of the file, for a copy.
TEST(TextReader, TextForTheLinesBytesForACopy) {
  Node node;
  const std::string bytes =
      "\xEF\xBB\xBF"
      "a\r\n\x1a"
      "b\r\n";
  node.Put("f.txt", bytes);
  struct Case {
    Character26 character26;
    std::string text;
  };
  const Case cases[] = {
      {Character26::kEndsText, "a\r\n"},
      {Character26::kOrdinary,
       "a\r\n\x1a"
       "b\r\n"},
  };
  for (const Case& c : cases) {
    TextReader reader(c.character26);
    ASSERT_TRUE(reader.Open(node.files, "f.txt"));
    EXPECT_EQ(reader.text(), c.text);
    EXPECT_EQ(reader.bytes(), bytes);
    FileBuffer kept = reader.TakeText();
    EXPECT_EQ(kept.view(), "\xEF\xBB\xBF" + c.text);
    reader.Close();
  }
}

TEST(TextReader, RefusesWhatIsNotARegularFile) {
  Node node;
  MakeDir(node.dir / "folder");
  ASSERT_EQ(::mkfifo((node.dir / "fifo").c_str(), 0600), 0);
  TextReader reader;
  EXPECT_FALSE(reader.Open(node.files, "folder"));
  EXPECT_FALSE(reader.Open(node.files, "fifo"));  // and does not hang
  EXPECT_FALSE(reader.Open(node.files, "missing"));
  EXPECT_FALSE(reader.Open(node.files, ""));
}

TEST(TextReader, NextStopsAtTheEndOrAtAFailureAndSaysWhich) {
  struct Case {
    const char* name;
    bool fault;
    FileOp op;
    std::vector<std::string> lines;
    bool failed;
    bool end_test_failed;
  };
  const Case cases[] = {
      {"no fault", false, FileOp::kRead, {"1", "2"}, false, false},
      {"second end test fails", true, FileOp::kEof, {"1"}, true, true},
      {"second read fails", true, FileOp::kRead, {"1"}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node node;
    node.Put("a.txt", "1\r\n2\r\n");
    if (c.fault) node.faults.FailOn(c.op, 2);
    TextReader reader;
    ASSERT_TRUE(reader.Open(node.files, "a.txt"));
    std::vector<std::string> lines;
    std::string line;
    while (NextLine(reader, &line)) lines.push_back(line);
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(reader.failed(), c.failed);
    EXPECT_EQ(reader.end_test_failed(), c.end_test_failed);
    reader.Close();
  }
}

}  // namespace
}  // namespace zelvane
