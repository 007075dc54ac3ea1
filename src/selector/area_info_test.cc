/*
 * Tests the area info from its parts up to the key loop: the size and date texts alone, then
 * AreaInfoText over real files, then the screens recorded while keys are read. The fixture's files
 * get fixed dates, and the expected rows pass the same dates through LocalDateTime, so they hold
 * in whatever zone the tests run.
 */
#include "selector/area_info.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>

#include <string>
#include <vector>

#include "echoarea/message_base.h"
#include "process/local_time.h"
#include "terminal/console.h"
#include "testing/selector_testing.h"

namespace zelvane {
namespace {

TEST(AreaInfo, SizeText) {
  // The pairs sit on the edges: 10238976 is 9999 * 1024, the last size in KB. One byte more rounds
  // up to 10000 KB and goes on to MB, where (10000 + 1023) / 1024 gives 10.
  const std::pair<long long, const char*> cases[] = {
      {0, "0 bytes"},         {9999, "9999 bytes"},  {10000, "10 KB"},
      {10241, "11 KB"},       {10238976, "9999 KB"}, {10238977, "10 MB"},
      {5LL << 30, "5120 MB"}, {11LL << 40, "11 TB"}, {20000LL << 40, "20000 TB"},
  };
  for (const auto& c : cases) EXPECT_EQ(SizeText(c.first), c.second) << c.first;
}

TEST(AreaInfo, LocalDateTimeIsInTheLocalZone) {
  const char* saved = getenv("TZ");
  // A copy, because setenv may change the storage that getenv's pointer refers to.
  std::string old = saved ? saved : "";
  setenv("TZ", "UTC0", 1);
  tzset();
  EXPECT_EQ(LocalDateTime(1798055460), "2026-12-23 19:51");
  setenv("TZ", "EST5", 1);
  tzset();
  EXPECT_EQ(LocalDateTime(1798055460), "2026-12-23 14:51");
  // A variable that was unset must be removed again, as an empty TZ is not the same as none.
  if (saved)
    setenv("TZ", old.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

// Three areas with bases under echo/; the files are made by each test.
class AreaInfoRow : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeDir(t.node.dir / "echo");
    t.AddNumbered(3);
    t.run.area_info_flag = true;
  }
  void PutBase(int area, const char* ext, size_t size, long long mtime) const {
    std::string path = t.node.dir / ("echo/a" + SelectorNode::Number(area) + "." + ext);
    WriteFile(path, std::string(size, 'x'));
    // Access and modification time, in that order. They are set after the write, which would
    // otherwise leave the current time.
    struct timespec times[2] = {{mtime, 0}, {mtime, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }
  SelectorNode t;
};

TEST_F(AreaInfoRow, AnAreaWithoutBaseFiles) {
  ListState list = t.List(1, 2);
  list.marked_count = 1;
  EXPECT_EQ(AreaInfoText(t.run, list), "2/3  1 marked  echo\\a002  no base files");
}

TEST_F(AreaInfoRow, AllSixFilesAddUpAndTheNewestGivesTheDate) {
  long long day = 1798055460;
  // The newest date stands third, so taking the first or the last file's date would fail. The
  // sizes 100 to 600 add up to 2100.
  long long times[] = {day - 86400, day - 3600, day, day - 60, day - 7200, day - 1};
  for (size_t i = 0; i < 6; ++i) PutBase(1, MessageBase::Extensions()[i], 100 * (i + 1), times[i]);
  PutBase(2, "sqd", 5, day + 1);  // another area's base counts for nothing here
  EXPECT_EQ(AreaInfoText(t.run, t.List()),
            "1/3  0 marked  echo\\a001  2100 bytes  " + LocalDateTime(day));
}

TEST_F(AreaInfoRow, SomeFilesAndAFolderInTheWay) {
  PutBase(3, "sqi", 12000, 1798055460);
  // A folder under a base file's name must add neither its size nor its date, which is that of the
  // test run.
  MakeDir(t.node.dir / "echo/a003.sqd");
  EXPECT_EQ(AreaInfoText(t.run, t.List(1, 3)),
            "3/3  0 marked  echo\\a003  12 KB  " + LocalDateTime(1798055460));
}

TEST_F(AreaInfoRow, ALongPathIsShortenedAsTheHeaderDoesToFitColumnsFiveTo79) {
  std::string path = "C:\\FIDO\\MAIL\\" + std::string(70, 'D') + "\\VERY.LONG.BASE.NAME";
  t.Add("EchoArea LONG " + path + " -$");
  t.run.path_first_chars = 8;
  ListState list = t.List(1, 4);
  std::string text = AreaInfoText(t.run, list);
  EXPECT_EQ(text.size(), 75u);
  // 45 columns are left for the path: 8 of its head, "...", 34 of its tail.
  EXPECT_EQ(text,
            "4/4  0 marked  C:\\FIDO\\..." + path.substr(path.size() - 34) + "  no base files");

  t.Show(list);
  ShowAreaInfo(t.run, list);
  EXPECT_TRUE(CellsAre(t.screen(), 5, 25, text, kLightGrey));
  // The 75 characters from column 5 end in column 79, and column 80 stays blank.
  EXPECT_EQ(t.screen().At(80, 25).ch, ' ');
  EXPECT_EQ(t.screen().text_color(), kWhite);
}

TEST_F(AreaInfoRow, AnEmptyListAndALineWithoutAPath) {
  t.Add("EchoArea NOPATH");
  EXPECT_EQ(AreaInfoText(t.run, t.List(1, 4)), "4/4  0 marked  no base files");
  t.run.area_list.clear();
  ListState empty = t.List(1, 0);
  EXPECT_EQ(AreaInfoText(t.run, empty), "0/0  0 marked");
}

TEST_F(AreaInfoRow, TheLoopShowsItForTheCursorsAreaAndTheDelQuestionReplacesIt) {
  PutBase(2, "sql", 42, 1798055460);
  ListState list = t.List();
  // The mark and the count are set together, since the text reads only the count.
  t.run.area_list[0].marked = true;
  list.marked_count = 1;
  RunKeys(t, list, {kDown, kDel, Pause(1), Typed('n')});
  const std::vector<CellScreen>& seen = t.console.seen;
  // Reads: 0 and Down, 0 and Del, the answer, Esc.
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[0].RowText(25), "    1/3  1 marked  echo\\a001  no base files");
  EXPECT_EQ(seen[2].RowText(25),
            "    2/3  1 marked  echo\\a002  42 bytes  " + LocalDateTime(1798055460));
  EXPECT_EQ(seen[4].RowText(25), "    Are YOU deleting this area(s)??? (y/n)");
  // The answer n brings the info back for the same area, its count unchanged.
  EXPECT_TRUE(CellsAre(seen[5], 5, 25, "2/3  1 marked", kLightGrey));
}

TEST_F(AreaInfoRow, OffWithoutTheKeyword) {
  t.run.area_info_flag = false;
  ListState list = t.List();
  RunKeys(t, list, {kDown});
  for (const CellScreen& s : t.console.seen) EXPECT_EQ(s.RowText(25), "");
}

}  // namespace
}  // namespace zelvane
