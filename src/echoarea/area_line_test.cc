/*
 * Checks the field functions for an echoarea line against two tables of lines. The first table
 * takes each row through SplitAreaLine and the separate tag and path functions, which must agree,
 * then through the address and status columns. The second varies word lengths and byte values to
 * try the word search behind the tag and the path. Rows share no state, and EXPECT lets later rows
 * run after a mismatch, with the line at fault in the trace.
 */
#include "echoarea/area_line.h"

#include <gtest/gtest.h>

#include "testing/area_fields.h"

namespace zelvane {
namespace {

struct FieldCase {
  std::string line;
  // False in the rows whose line has no second word; their tag is then empty.
  bool ok;
  std::string tag;
  std::string path;
  std::string address;
  std::string status;
};

// s may hold at most 14 characters: with a longer one the unsigned count would wrap round to a
// huge length. So the row with 999:999/999.999, 15 long, gives its address bare.
std::string Padded(const std::string& s) { return s + std::string(14 - s.size(), ' '); }

TEST(AreaLine, FieldTable) {
  const std::string blanks(14, ' ');
  // A -0 counts only with a blank on both sides: END, whose line stops at -0, is Here, while MID,
  // with one more blank, is Pass. An address starts right after -p, so GAP, with a blank there,
  // yields 14 blanks.
  const FieldCase cases[] = {
      {"EchoArea LOCAL.CHAT C:\\MAIL\\CHAT -p9:99/1 9:99/2", true, "LOCAL.CHAT", "C:\\MAIL\\CHAT",
       Padded("9:99/1"), "Here"},
      {"EchoArea TEST.PASS C:\\MAIL\\TPASS -0 -p9:99/10 9:99/2", true, "TEST.PASS",
       "C:\\MAIL\\TPASS", Padded("9:99/10"), "Pass"},
      {"EchoArea   SPACED    D:\\BASE\\SPACED", true, "SPACED", "D:\\BASE\\SPACED", blanks, "Here"},
      {"EchoArea NEWS", true, "NEWS", "", blanks, "Here"},
      {"EchoArea X", true, "X", "", blanks, "Here"},
      {"EchoArea", false, "", "", blanks, "Here"},
      {"EchoArea    ", false, "", "", blanks, "Here"},
      {"", false, "", "", blanks, "Here"},
      // A tab separates words as a blank does.
      {"EchoArea NEWS\tC:\\MAIL\\NEWS", true, "NEWS", "C:\\MAIL\\NEWS", blanks, "Here"},
      {"EchoArea\tTABBED\t/srv/fido/echo/tabbed", true, "TABBED", "/srv/fido/echo/tabbed", blanks,
       "Here"},
      {"EchoArea \t TAB\t\tC:\\T\t-p9:9/1\t-0\t", true, "TAB", "C:\\T", Padded("9:9/1"), "Pass"},
      {"EchoArea TAB C:\\T\t-p9:9/1\t9:9/2", true, "TAB", "C:\\T", Padded("9:9/1"), "Here"},
      {"EchoArea TAB C:\\T -0\t-p\t9:9/1", true, "TAB", "C:\\T", blanks, "Pass"},
      {"EchoArea\t", false, "", "", blanks, "Here"},
      {"EchoArea NEWS\t", true, "NEWS", "", blanks, "Here"},
      {"EchoArea LONG C:\\MAIL\\LONG -p999:999/999.999 9:99/2", true, "LONG", "C:\\MAIL\\LONG",
       "999:999/999.999", "Here"},
      {"EchoArea LAST C:\\MAIL\\LAST -p9:99/1", true, "LAST", "C:\\MAIL\\LAST", Padded("9:99/1"),
       "Here"},
      {"EchoArea GAP C:\\MAIL\\GAP -p 9:99/1", true, "GAP", "C:\\MAIL\\GAP", blanks, "Here"},
      {"EchoArea CAPS C:\\MAIL\\CAPS -P9:99/1", true, "CAPS", "C:\\MAIL\\CAPS", blanks, "Here"},
      {"EchoArea TWO C:\\T -p1:1/1 -p2:2/2", true, "TWO", "C:\\T", Padded("1:1/1"), "Here"},
      {"  LEAD C:\\LEAD -0", true, "LEAD", "C:\\LEAD", blanks, "Here"},
      {"; comment C:\\MAIL\\FOO more", true, "comment", "C:\\MAIL\\FOO", blanks, "Here"},
      {"EchoArea END C:\\E -p1:1/1 -0", true, "END", "C:\\E", Padded("1:1/1"), "Here"},
      {"EchoArea MID C:\\E -0 ", true, "MID", "C:\\E", blanks, "Pass"},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.line);
    AreaFields fields = SplitAreaLine(c.line);
    EXPECT_EQ(fields.ok, c.ok);
    EXPECT_EQ(fields.tag, c.tag);
    EXPECT_EQ(fields.path, c.path);
    // AreaTag skips no blanks before the first word: in the row that starts with two, the first
    // word is empty and LEAD counts as the second.
    EXPECT_EQ(AreaTag(c.line), c.tag);
    EXPECT_EQ(AreaPath(c.line), c.path);
    EXPECT_EQ(AreaAddress(c.line), c.address);
    // c.status is a std::string, so the texts are compared, not the pointers.
    EXPECT_EQ(StatusWord(AreaStatus(c.line)), c.status);
  }
}

// Words that end before, at and after each eight bytes the search takes at a
// time, and bytes next to a blank's or a tab's value (or with the high bit
// of one) that are no blank.
TEST(AreaLine, WordsEndAtTheirFirstBlankWhereverItFalls) {
  struct Case {
    std::string line;
    std::string tag;
    std::string path;
  };
  // After "EchoArea " the tag starts at index 9. 1234567 has its blank as the last of the first
  // eight bytes; 12345678 fills all eight, so its blank is found in the bytewise rest.
  const Case cases[] = {
      {"EchoArea XSU.LOCAL.TOPIC15778 /srv/fido/echo/area2254 -$", "XSU.LOCAL.TOPIC15778",
       "/srv/fido/echo/area2254"},
      {"EchoArea 1234567 x", "1234567", "x"},
      {"EchoArea 12345678 x", "12345678", "x"},
      {"EchoArea 123456789 x", "123456789", "x"},
      {"EchoArea 1234567890123456	/p", "1234567890123456", "/p"},
      {"EchoAreas TAG /p", "TAG", "/p"},
      {"EchoAre	TAG /p", "TAG", "/p"},
      {"EchoArea !\x08\x0a\x1f\x21\x29\xa0\x89\xe0\x80\xff /p",
       "!\x08\x0a\x1f\x21\x29\xa0\x89\xe0\x80\xff", "/p"},
      {"EchoArea \xa0\xa0\xa0\xa0\xa0\xa0\xa0\xa0\xa0 \x89\x89\x89\x89\x89\x89\x89\x89",
       "\xa0\xa0\xa0\xa0\xa0\xa0\xa0\xa0\xa0", "\x89\x89\x89\x89\x89\x89\x89\x89"},
      {"EchoArea ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(AreaTag(c.line), c.tag);
    EXPECT_EQ(AreaPath(c.line), c.path);
    EXPECT_EQ(SplitAreaLine(c.line).tag, c.tag);
  }
}

}  // namespace
}  // namespace zelvane
