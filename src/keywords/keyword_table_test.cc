/*
 * Checks how keyword tables match lines, cut values, apply defaults, report failed reads and
 * account for heap bytes. The fixture builds one case-sensitive and one case-insensitive table on
 * a Node, whose files, heap and injected faults the tests share; its Read helper writes the bytes
 * to test.ctl and reads them back through ReadKeywordFile. The tests of limits and memory make
 * their own Heap instead, so that the bytes free at the start are theirs to choose.
 */
#include "keywords/keyword_table.h"

#include <gtest/gtest.h>

#include "process/run_exit.h"
#include "testing/fixture.h"

namespace zelvane {
namespace {

// The program's own two tables, as examples: Squish, PathFirstChars, Mark
// case-sensitive; AreaFile case-insensitive.
class KeywordReader : public ::testing::Test {
 protected:
  // The order of registration gives the indexes the tests use: 1 Squish, 2 PathFirstChars, 3 Mark.
  // The space at the end belongs to each keyword, which is why a line with SquishCfg does not
  // match.
  void SetUp() override {
    settings = KeywordTable::Create(false, node.heap);
    ASSERT_NE(settings, nullptr);
    settings->Register("Squish ", -1, "", node.heap);
    settings->Register("PathFirstChars ", 2, "12", node.heap);
    settings->Register("Mark ", 1, "-", node.heap);
    area_file = KeywordTable::Create(true, node.heap);
    ASSERT_NE(area_file, nullptr);
    area_file->Register("AreaFile ", -1, "", node.heap);
  }
  ReadResult Read(KeywordTableRef& table, const std::string& bytes) {
    node.Put("test.ctl", bytes);
    return ReadKeywordFile(table, "test.ctl", node.files);
  }

  Node node;
  KeywordTableRef settings;
  KeywordTableRef area_file;
};

TEST_F(KeywordReader, LineMatching) {
  struct Case {
    const char* line;
    bool case_insensitive;
    std::string expected;  // value of index 1; "<default>" when not matched
  };
  // The first line lacks the keyword's final space and is too short to match, so the default
  // stays. The one with the space matches and gives an empty value, which is not replaced by the
  // default.
  const Case cases[] = {
      {"Squish", false, "<default>"},
      {"SquishCfg c:\\x", false, "<default>"},
      {"squish c:\\squish\\squish.cfg", false, "<default>"},
      {"Squish c:\\squish\\squish.cfg", false, "c:\\squish\\squish.cfg"},
      {"Squish    c:\\path  ", false, "c:\\path  "},
      {"Squish \tc:\\path", false, "\tc:\\path"},
      {"Squish ", false, ""},
      {"AREAFILE D:\\Toss\\Areas.bbs", true, "D:\\Toss\\Areas.bbs"},
      {"areafile d:\\toss", true, "d:\\toss"},
      {"AreaFile x", true, "x"},
      {"AreaFil x", true, "<default>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // A new table for each case: a value left by an earlier line would hide a line that fails to
    // match.
    KeywordTableRef fresh = KeywordTable::Create(c.case_insensitive, node.heap);
    ASSERT_NE(fresh, nullptr);
    fresh->Register(c.case_insensitive ? "AreaFile " : "Squish ", -1, "<default>", node.heap);
    EXPECT_EQ(Read(fresh, std::string(c.line) + "\r\n"), kReadOk);
    EXPECT_EQ(fresh->Value(1), c.expected);
  }
}

TEST_F(KeywordReader, MaxLengthLaterLinesAndDefaults) {
  EXPECT_EQ(
      Read(settings, CrLf({"PathFirstChars 123", "Squish a", "; comment", "Squish b", "Mark "})),
      kReadOk);
  EXPECT_EQ(settings->Value(2), "12");  // cut to two characters
  EXPECT_EQ(settings->Value(1), "b");   // the later line wins
  EXPECT_EQ(settings->Value(3), "");    // found empty: no default
}

TEST_F(KeywordReader, EmptyFileGivesDefaultsMissingFileGivesNone) {
  EXPECT_EQ(Read(settings, ""), kReadOk);
  EXPECT_EQ(settings->Value(2), "12");
  EXPECT_EQ(settings->Value(3), "-");

  KeywordTableRef other = KeywordTable::Create(false, node.heap);
  ASSERT_NE(other, nullptr);
  other->Register("Mark ", 1, "-", node.heap);
  EXPECT_EQ(ReadKeywordFile(other, "missing.ctl", node.files), kReadCannotOpen);
  // Read returned before its loop over the defaults, so the value is still the empty one of a new
  // entry, not the dash.
  EXPECT_EQ(other->Value(1), "");
  EXPECT_EQ(ReadKeywordFile(other, "", node.files), kReadCannotOpen);
}

TEST_F(KeywordReader, DefaultsOnlyAfterASuccessfulRead) {
  settings->SetValue(2, "7");
  node.faults.FailOn(FileOp::kRead, 2);
  // The fault strikes after the first line has been applied. That line's value stays, while index
  // 2 keeps the caller's 7 and index 3 stays empty, because a failed read gives no defaults.
  EXPECT_EQ(Read(settings, CrLf({"Squish first", "Mark *", "PathFirstChars 5"})), kReadError);
  EXPECT_EQ(settings->Value(1), "first");
  EXPECT_EQ(settings->Value(2), "7");
  EXPECT_EQ(settings->Value(3), "");
  // A caller's value does not survive a successful read.
  EXPECT_EQ(Read(settings, CrLf({"Squish x"})), kReadOk);
  EXPECT_EQ(settings->Value(2), "12");
  // A second read applies no defaults.
  settings->SetValue(2, "9");
  // The read before this one cleared not_yet_read in every entry, and SetValue does not set it
  // again, so the 9 is kept.
  EXPECT_EQ(Read(settings, CrLf({"Squish y"})), kReadOk);
  EXPECT_EQ(settings->Value(2), "9");
}

TEST_F(KeywordReader, LongLinesAreReadWhole) {
  // 300 characters are more than the 255 a numeric maximum may allow; index 1 was registered with
  // -1, so nothing is cut.
  std::string path(300, 'p');
  EXPECT_EQ(Read(settings, "Squish " + path + "\r\n"), kReadOk);
  EXPECT_EQ(settings->Value(1), path);
}

TEST_F(KeywordReader, UnixAndOldMacLineEnds) {
  // A lone line feed and a lone carriage return both end a line, and the byte 1A ends the text:
  // Squish z behind it is not applied, and index 1 stays a. A hex digit directly after \x1a would
  // become part of the escape.
  EXPECT_EQ(Read(settings, "Squish a\nMark *\rPathFirstChars 7\x1aSquish z\r\n"), kReadOk);
  EXPECT_EQ(settings->Value(1), "a");
  EXPECT_EQ(settings->Value(3), "*");
  EXPECT_EQ(settings->Value(2), "7");
}

TEST_F(KeywordReader, FailedEndOfFileTestIsARuntimeError) {
  node.faults.FailOn(FileOp::kEof, 2);
  node.Put("test.ctl", CrLf({"Squish a", "Mark b"}));
  try {
    // The error leaves Read as an exception, so no ReadResult comes back; reaching FAIL means that
    // nothing was thrown.
    ReadKeywordFile(settings, "test.ctl", node.files);
    FAIL() << "expected a runtime error";
  } catch (const RunExit& exit) {
    EXPECT_EQ(exit.code, kErrorDiskRead);
    // rfind from position 0 is a test of how the message starts; what follows "at" is left open.
    EXPECT_EQ(exit.message.rfind("Runtime error 100 at ", 0), 0u);
  }
}

TEST_F(KeywordReader, IndexesOutOfRangeAndAbsentTables) {
  EXPECT_EQ(settings->Value(0), "");
  EXPECT_EQ(settings->Value(4), "");
  settings->SetValue(4, "x");
  settings->ResetValue(0);
  // Too little memory: the factory refuses, and a read into the absent
  // table is the reader's own result, as is its release.
  Heap full(kTableBytes);
  KeywordTableRef absent = KeywordTable::Create(false, full);
  EXPECT_EQ(absent, nullptr);
  EXPECT_EQ(ReadKeywordFile(absent, "test.ctl", node.files), kReadNoTable);
  // Releasing an absent table must give nothing back, or the heap would now show more than the
  // 1026 bytes it began with.
  FreeKeywordTable(absent, full);
  EXPECT_EQ(full.LargestFreeBlock(), kTableBytes);
}

TEST_F(KeywordReader, SetCutsToMaxLengthDefaultsStayWhole) {
  KeywordTableRef table = KeywordTable::Create(false, node.heap);
  ASSERT_NE(table, nullptr);
  table->Register("Mark ", 1, "long default", node.heap);
  table->SetValue(1, "abc");
  // SetValue cuts abc to the one character allowed, while ResetValue and the defaults of a read
  // copy the default whole.
  EXPECT_EQ(table->Value(1), "a");
  table->ResetValue(1);
  EXPECT_EQ(table->Value(1), "long default");
  EXPECT_EQ(Read(table, ""), kReadOk);
  EXPECT_EQ(table->Value(1), "long default");
}

TEST(KeywordTable, HoldsAtMost255Keywords) {
  Heap heap;
  KeywordTableRef table = KeywordTable::Create(false, heap);
  ASSERT_NE(table, nullptr);
  // The table and its 255 entries take 1026 + 255 * 770 = 197376 bytes, which the heap must have.
  // The next keyword is refused by count before Register looks at the heap.
  for (int i = 1; i <= 255; ++i) {
    ASSERT_TRUE(table->Register("K" + std::to_string(i) + " ", -1, "", heap));
  }
  EXPECT_FALSE(table->Register("K256 ", -1, "", heap));
  EXPECT_EQ(table->entries().size(), 255u);
}

TEST(KeywordTable, AMaximumLengthIsWholeOrOneTo255) {
  struct Case {
    int max_length;
    bool registered;
  };
  const Case cases[] = {
      {kWholeValue, true}, {1, true}, {255, true}, {-2, false}, {0, false}, {256, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.max_length);
    Heap heap;
    KeywordTableRef table = KeywordTable::Create(false, heap);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->Register("Squish ", c.max_length, "", heap), c.registered);
    EXPECT_EQ(table->entries().size(), c.registered ? 1u : 0u);
  }
}

TEST(KeywordTable, MemoryThresholds) {
  struct Case {
    size_t budget;
    bool created;
    bool registered;
  };
  // A table needs more than 1026 bytes free; an entry at least 770 after it.
  const Case cases[] = {
      {1026, false, false},
      {1027, true, false},
      {1026 + 770 - 1, true, false},
      {1026 + 770, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.budget);
    // With 1795 bytes the table leaves 769, one too few for an entry; with 1796 it leaves exactly
    // 770, which is enough.
    Heap heap(c.budget);
    KeywordTableRef table = KeywordTable::Create(false, heap);
    EXPECT_EQ(table != nullptr, c.created);
    EXPECT_EQ(table && table->Register("Squish ", -1, "", heap), c.registered);
    FreeKeywordTable(table, heap);
    if (c.created) {
      // When the entry was refused, entries() is empty and only the table's bytes go back; in both
      // cases the full budget must be free again.
      EXPECT_EQ(heap.LargestFreeBlock(), c.budget);
    }
  }
}

TEST(KeywordTable, CaseInsensitiveKeywordsAreStoredUpperCaseValuesKeepTheirCase) {
  Node node;
  KeywordTableRef table = KeywordTable::Create(true, node.heap);
  ASSERT_NE(table, nullptr);
  table->Register("AreaFile ", -1, "", node.heap);
  EXPECT_EQ(table->entries()[0].keyword, "AREAFILE ");
  // The second line matches in mixed case, but its value is copied from the line as read, so MiXed
  // keeps its letters.
  node.Put("a.cfg", "\xa0reaFile x\r\nareaFILE MiXed\r\n");
  EXPECT_EQ(ReadKeywordFile(table, "a.cfg", node.files), kReadOk);
  EXPECT_EQ(table->Value(1), "MiXed");
}

}  // namespace
}  // namespace zelvane
