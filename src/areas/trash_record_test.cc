#include "areas/trash_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelvane {
namespace {

// Any byte of a line or a path comes back as it was written: the record
// counts bytes, it does not look for ends.
TEST(TrashRecord, EveryByteComesBackAndAnythingShortIsNoRecord) {
  TrashRecord record;
  record.areas = "/srv/fido/areas \n.cfg";
  record.lines.push_back({"", "EchoArea A\t1 a\r\n", {}});
  record.lines.push_back({"EchoArea A\t1 a\r\n",
                          std::string("EchoArea B\0\n b", 14),
                          {"/srv/fido/b.sqd", "/srv/fido/\nb.sqi"}});
  record.lines.push_back({"x\r", "EchoArea C c", {"/c 2"}});
  const std::string text = TrashRecordText(record);
  TrashRecord read;
  ASSERT_TRUE(ParseTrashRecord(text, &read));
  EXPECT_EQ(read.areas, record.areas);
  ASSERT_EQ(read.lines.size(), record.lines.size());
  for (size_t i = 0; i < read.lines.size(); ++i) {
    EXPECT_EQ(read.lines[i].before, record.lines[i].before) << i;
    EXPECT_EQ(read.lines[i].line, record.lines[i].line) << i;
    EXPECT_EQ(read.lines[i].files, record.lines[i].files) << i;
  }
  for (size_t size = 0; size < text.size(); ++size) {
    // Cut at an entry's end it is a whole record of fewer lines.
    if (ParseTrashRecord(text.substr(0, size), &read)) {
      EXPECT_LT(read.lines.size(), record.lines.size()) << size;
      EXPECT_EQ(text[size - 1], '\n') << size;
    }
  }
  EXPECT_FALSE(ParseTrashRecord("another file\n", &read));
}

TEST(TrashRecord, LinesOfOneRunGoBackInTheirOldOrderWhenSomeStayOut) {
  const RemovedLine a{"L0\n", "A\n", {}};
  const RemovedLine b{"A\n", "B\n", {}};
  const RemovedLine c{"B\n", "C\n", {}};
  // B stays out: C goes where B would, after L0 and A.
  EXPECT_EQ(WithLinesBack("L0\nL9\n", {&a, &c}, {&b}), "L0\nA\nC\nL9\n");
  // The next undo puts B right after A, before C.
  EXPECT_EQ(WithLinesBack("L0\nA\nC\nL9\n", {&b}), "L0\nA\nB\nC\nL9\n");
  // Without its neighbour, a line goes to the end.
  EXPECT_EQ(WithLinesBack("L9\n", {&c}), "L9\nC\n");
}

}  // namespace
}  // namespace zelvane
