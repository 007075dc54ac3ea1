// The files' character set (Charset in zelvane.ctl) over whole runs: the list
// screen's cells, the commands' output and tags in the locale's set, the
// folding of tags and base names, and bytes on disk never converted.
#include "codec/charset.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "main/run.h"
#include "selector/list_screen.h"
#include "testing/fixture.h"
#include "testing/selector_testing.h"
#include "text/file_charset.h"

namespace zelvane {
namespace {

using Lines = std::vector<std::string>;

// "Мир.Тест" in each set, and as code page 866 cells.
struct SetTexts {
  const char* set;
  std::string tag;
  std::string lower;  // "мир.тест"
};
const SetTexts kSets[] = {
    {"KOI8-R", "\xed\xc9\xd2.\xf4\xc5\xd3\xd4", "\xcd\xc9\xd2.\xd4\xc5\xd3\xd4"},
    {"CP1251", "\xcc\xe8\xf0.\xd2\xe5\xf1\xf2", "\xec\xe8\xf0.\xf2\xe5\xf1\xf2"},
    {"UTF-8", "Мир.Тест", "мир.тест"},
};
const std::string kCells = "\x8c\xa8\xe0.\x92\xa5\xe1\xe2";
const char* const kLocales[] = {"UTF-8", "KOI8-R", "ANSI_X3.4-1968"};
// "Мир.Тест" and "мир.тест" in each locale; the C locale's are the file's own bytes.
std::string InLocale(const SetTexts& s, const std::string& locale, bool lower) {
  if (locale == "UTF-8") return lower ? "мир.тест" : "Мир.Тест";
  if (locale == "KOI8-R") return lower ? kSets[0].lower : kSets[0].tag;
  return lower ? s.lower : s.tag;
}

// A node whose areas file holds a Cyrillic area and two Latin ones, each
// with a base in echo/. The Cyrillic tag comes last in the byte order.
struct CharsetNode {
  explicit CharsetNode(const std::string& set, const std::string& cyrillic,
                       const std::string& other = "BAD") {
    Lines ctl = {"Squish AREAS.BBS", "Echo echo"};
    if (!set.empty()) ctl.push_back("Charset " + set);
    node.Put("zelvane.ctl", CrLf(ctl));
    MakeDir(node.dir / "echo");
    areas = CrLf({"EchoArea " + cyrillic + " echo\\mir -$", "EchoArea " + other + " echo\\bad",
                  "EchoArea ZED echo\\zed"});
    node.Put("AREAS.BBS", areas);
    for (const char* base : {"mir", "bad", "zed"})
      node.Put(std::string("echo/") + base + ".sqd", "x");
  }
  int Command(const Lines& args, const std::string& locale) {
    std::ostringstream out_stream;
    std::ostringstream err_stream;
    const int status = RunCommand(args, node.files, node.heap, out_stream, err_stream, locale);
    out = out_stream.str();
    err = err_stream.str();
    return status;
  }
  // A list row's tag column (row 1 the first) as the list first showed it.
  std::string TagCells(int row, size_t width) {
    RecordingConsole console;
    console.Key(kEsc);
    EXPECT_EQ(node.RunOn(console), 0);
    EXPECT_FALSE(console.seen.empty());
    return console.seen.empty()
               ? ""
               : console.seen.front().RowText(kFirstListRow + row - 1).substr(kTagCol - 1, width);
  }

  Node node;
  std::string areas;
  std::string out;
  std::string err;
};

// A mark of several bytes in UTF-8 shows as its one cell on a marked row.
TEST(CharsetScreen, TheMarkIsOneCharacterOfTheFilesSet) {
  struct Case {
    const char* mark;
    uint8_t cell;        // what every reader of the cells sees
    char32_t character;  // a character the cell shows that code page 866 lacks
  };
  const Case cases[] = {
      {"√", 0xFB, 0},
      // ✓ has no cell of code page 866: the cell shows the character itself.
      {"✓", '?', U'✓'},
      {"✓✓", '?', U'✓'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mark);
    CharsetNode t("UTF-8", "Мир.Тест");
    t.node.Put("zelvane.ctl", CrLf({"Squish AREAS.BBS", "Echo echo", "Charset UTF-8",
                                    std::string("Mark ") + c.mark}));
    RecordingConsole console;
    console.Type(" ");
    console.Key(kEsc);
    EXPECT_EQ(t.node.RunOn(console), 0);
    ASSERT_EQ(console.seen.size(), 2u);
    const Cell& cell = console.seen[1].At(kMarkCol, kFirstListRow);
    EXPECT_EQ(cell.ch, c.cell);
    EXPECT_EQ(cell.character, c.character);
  }
}

TEST(CharsetScreen, EachSetShowsAsCodePage866Cells) {
  for (const SetTexts& s : kSets) {
    SCOPED_TRACE(s.set);
    CharsetNode t(s.set, s.tag);
    EXPECT_EQ(t.TagCells(3, kCells.size()), kCells);
  }
  // Without a Charset the bytes are the cells, as they always were.
  CharsetNode raw("", kSets[2].tag);
  EXPECT_EQ(raw.TagCells(3, kSets[2].tag.size()), kSets[2].tag);
}

TEST(CharsetScreen, AUtf8TagTakesOneCellACharacterAndBadBytesOneQuestionMark) {
  std::string long_tag;
  for (int i = 0; i < 60; ++i) long_tag += "Ж";
  CharsetNode t("UTF-8", long_tag);
  // Cut where the frame ends: every cell of the column a Ж.
  // The tag column of the 80-column screen: from column 29 to 79.
  constexpr int kTagWidth = kScreenCols - kTagCol;
  EXPECT_EQ(t.TagCells(3, kTagWidth), std::string(kTagWidth, '\x86'));
  CharsetNode bad("UTF-8", "Ж", "A\xd0-\xe2\x84\x96");
  EXPECT_EQ(bad.TagCells(1, 5), "A?-\xfc");
}

// The run's messages name the files in cells too; the files keep their names.
TEST(CharsetScreen, MessagesNameFilesInCells) {
  Node node;
  node.Put("zelvane.ctl", CrLf({"Squish \xed\xc9\xd2.cfg", "Charset KOI8-R"}));
  node.Put("\xed\xc9\xd2.cfg", CrLf({"EchoArea A a"}));
  node.console.Key(kEsc);
  ASSERT_EQ(node.Run(), 0);
  const std::string& said = node.console.transcript();
  EXPECT_NE(said.find("Reading \x8c\xa8\xe0.cfg... "), std::string::npos) << said;
  EXPECT_NE(said.find("Backuping \x8c\xa8\xe0.cfg... "), std::string::npos) << said;
  EXPECT_TRUE(node.Has("\xed\xc9\xd2.bak"));
}

// --list writes in the locale's set, raw in the C locale; --delete takes a
// tag in it, in either case, and the rewrite keeps every other byte.
TEST(CharsetCommands, ListAndDeleteForEachSetAndLocale) {
  for (const SetTexts& s : kSets) {
    for (const std::string locale : kLocales) {
      SCOPED_TRACE(std::string(s.set) + " in " + locale);
      CharsetNode t(s.set, s.tag);
      ASSERT_EQ(t.Command({"--list"}, locale), kCommandDone) << t.err;
      // The Cyrillic tag sorts after BAD and ZED in every set.
      EXPECT_EQ(t.out, "BAD\techo\\bad\t\tHere\nZED\techo\\zed\t\tHere\n" +
                           InLocale(s, locale, false) + "\techo\\mir\t\tHere\n")
          << t.err;
      ASSERT_EQ(t.Command({"--delete", InLocale(s, locale, true)}, locale), kCommandDone) << t.err;
      EXPECT_EQ(t.node.Get("AREAS.BBS"),
                CrLf({"EchoArea BAD echo\\bad", "EchoArea ZED echo\\zed"}));
      EXPECT_EQ(t.node.Get("AREAS.bak"), t.areas);
      EXPECT_FALSE(t.node.Has("echo/mir.sqd"));
      EXPECT_EQ(t.out, t.node.dir / "echo/mir.sqd\n");
      EXPECT_NE(t.err.find("deleted " + InLocale(s, locale, false) + "\n"), std::string::npos)
          << t.err;
    }
  }
}

// What the set cannot decode is a '?' in the output, and the file keeps its
// bytes: the rewrite copies every line it does not drop.
TEST(CharsetCommands, AnUndecodableTagShowsAsAQuestionMarkAndIsWrittenBack) {
  for (const std::string set : {"UTF-8", "CP1251"}) {
    SCOPED_TRACE(set);
    CharsetNode t(set, "\x98\xff", "ZETA");
    ASSERT_EQ(t.Command({"--list"}, "UTF-8"), kCommandDone);
    EXPECT_EQ(t.out.substr(t.out.rfind('\n', t.out.size() - 2) + 1),
              (set == "UTF-8" ? "??" : "?я") + std::string("\techo\\mir\t\tHere\n"));
    ASSERT_EQ(t.Command({"--delete", "zed"}, "UTF-8"), kCommandDone) << t.err;
    EXPECT_EQ(t.node.Get("AREAS.BBS"),
              CrLf({"EchoArea \x98\xff echo\\mir -$", "EchoArea ZETA echo\\bad"}));
  }
}

TEST(CharsetCommands, WithoutACharsetTagsAndOutputAreTheFilesBytes) {
  CharsetNode t("", kSets[0].tag);
  ASSERT_EQ(t.Command({"--list"}, "UTF-8"), kCommandDone);
  EXPECT_NE(t.out.find(kSets[0].tag + "\techo\\mir"), std::string::npos);
  // Code page 866 folds no KOI8-R letter onto another: the small tag names nothing.
  EXPECT_EQ(t.Command({"--delete", kSets[0].lower}, "KOI8-R"), kCommandTagNotFound);
  EXPECT_EQ(t.Command({"--delete", kSets[0].tag}, "UTF-8"), kCommandDone) << t.err;
}

TEST(CharsetCommands, AnUnknownSetChangesNothing) {
  CharsetNode t("KOI8", kSets[0].tag);
  EXPECT_EQ(t.Command({"--delete", "ZED"}, "UTF-8"), kCommandFileFailed);
  EXPECT_EQ(
      t.err,
      "zelvane: unknown Charset KOI8 in zelvane.ctl: CP866, KOI8-R, CP1251 or UTF-8 expected\n");
  EXPECT_EQ(t.node.Get("AREAS.BBS"), t.areas);
  EXPECT_TRUE(t.node.Has("echo/zed.sqd"));
}

// Russian tags in each set, given here in UTF-8, and the order --list and the
// list screen give them: code page 866's for KOI8-R and CP1251 (and CP866,
// whose bytes are that order), byte order for UTF-8, where Ё comes first.
const Lines kRussianTags = {"ёлка", "Яма", "ZED", "рыба", "Ёж", "абв", "Арбуз"};
const Lines kIn866Order = {"ZED", "Арбуз", "Яма", "абв", "рыба", "Ёж", "ёлка"};

struct RussianNode {
  explicit RussianNode(const std::string& set) {
    node.Put("zelvane.ctl", CrLf({"Squish AREAS.BBS", "Charset " + set}));
    const FileCharset from_utf8(set, "UTF-8");
    Lines areas;
    for (const std::string& tag : kRussianTags)
      areas.push_back("EchoArea " + from_utf8.FromLocale(tag) + " x");
    node.Put("AREAS.BBS", CrLf(areas));
  }
  Node node;
};

TEST(CharsetCommands, ListOrderIsCodePage866sForKoi8AndCp1251) {
  struct Case {
    const char* set;
    Lines order;
  };
  const Case cases[] = {
      {"KOI8-R", kIn866Order},
      {"CP1251", kIn866Order},
      {"CP866", kIn866Order},
      {"UTF-8", {"ZED", "Ёж", "Арбуз", "Яма", "абв", "рыба", "ёлка"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    RussianNode t(c.set);
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(RunCommand({"--list"}, t.node.files, t.node.heap, out, err, "UTF-8"), kCommandDone)
        << err.str();
    std::string expected;
    for (const std::string& tag : c.order) expected += tag + "\tx\t\tHere\n";
    EXPECT_EQ(out.str(), expected);
  }
}

TEST(CharsetScreen, TheListShowsKoi8TagsInCodePage866Order) {
  RussianNode t("KOI8-R");
  RecordingConsole console;
  console.Key(kEsc);
  ASSERT_EQ(t.node.RunOn(console), 0);
  ASSERT_FALSE(console.seen.empty());
  const FileCharset cp866("CP866", "UTF-8");
  for (size_t row = 0; row < kIn866Order.size(); ++row) {
    const std::string cells = cp866.FromLocale(kIn866Order[row]);
    EXPECT_EQ(console.seen.front()
                  .RowText(kFirstListRow + static_cast<int>(row))
                  .substr(kTagCol - 1, cells.size()),
              cells)
        << kIn866Order[row];
  }
}

// The purge's name match folds as the set does: a KOI8-R base named in small
// letters belongs to the area whose path writes it in capitals.
TEST(CharsetPurge, BaseNamesFoldByTheSetsLetters) {
  for (const std::string set : {"", "KOI8-R"}) {
    SCOPED_TRACE(set);
    CharsetNode t(set, "ZETA");
    t.node.Put("AREAS.BBS", CrLf({"EchoArea ZETA echo\\\xed\xc9\xd2", "EchoArea ZED echo\\zed"}));
    t.node.Put("echo/\xcd\xc9\xd2.sqd", "x");
    ASSERT_EQ(t.Command({"--dead"}, ""), kCommandDone) << t.err;
    const bool dead = t.out.find("\xcd\xc9\xd2.sqd") != std::string::npos;
    EXPECT_EQ(dead, set.empty()) << t.out;
  }
}

// U+009B is the CSI of a terminal that acts on 8-bit controls. Held in a tag,
// a path and a dead base's name, it reaches a terminal as '?' from --list,
// --dead, --erase-dead and --trash-list, and their messages, in whichever
// way the locale's set writes it; to a file or a pipe the data keeps it.
TEST(CharsetCommands, NoC1ControlReachesATerminal) {
  struct Case {
    const char* charset;
    const char* locale;
    const char* csi;  // U+009B in the locale's set
  };
  const Case cases[] = {
      {"", "UTF-8", "\xc2\x9b"},
      {"UTF-8", "UTF-8", "\xc2\x9b"},
      {"UTF-8", "ISO-8859-1", "\x9b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.charset) + " in " + c.locale);
    Node node;
    Lines ctl = {"Squish areas.cfg", "Echo echo", "Trash trash"};
    if (*c.charset != '\0') ctl.push_back(std::string("Charset ") + c.charset);
    node.Put("zelvane.ctl", CrLf(ctl));
    node.Put("areas.cfg", CrLf({"EchoArea CSI\xc2\x9b[2J echo/a\xc2\x9b"
                                "b -$"}));
    MakeDir(node.dir / "echo");
    node.Put(
        "echo/a\xc2\x9b"
        "b.sqd",
        "live");
    node.Put(
        "echo/z\xc2\x9b"
        "z.sqd",
        "dead");
    auto command = [&node, &c](const Lines& args, bool terminal, std::string* err) {
      std::stringbuf out;
      std::stringbuf messages;
      EXPECT_EQ(RunCommandOn(args, node.files, node.heap, &out, &messages, terminal, c.locale), 0)
          << messages.str();
      *err = messages.str();
      return out.str();
    };
    auto shown = [&c](std::string text) {
      for (size_t at; (at = text.find(c.csi)) != std::string::npos;)
        text.replace(at, strlen(c.csi), "?");
      return text;
    };
    for (const Lines& args : {Lines{"--list"}, Lines{"--dead"},
                              Lines{"--erase-dead", "--min-age", "0"}, Lines{"--trash-list"}}) {
      SCOPED_TRACE(args[0]);
      std::string err;
      // --erase-dead moves the dead base: the data of its run on a file is
      // what a second run, on the terminal, would have printed.
      const bool changes = args[0] == "--erase-dead";
      const std::string raw = changes ? "" : command(args, false, &err);
      EXPECT_EQ(err.find(c.csi), std::string::npos) << err;
      const std::string on_terminal = command(args, true, &err);
      EXPECT_NE(on_terminal, "");
      EXPECT_EQ(on_terminal.find(c.csi), std::string::npos) << on_terminal;
      EXPECT_EQ(err.find(c.csi), std::string::npos) << err;
      if (changes) continue;
      EXPECT_NE(raw.find(c.csi), std::string::npos) << raw;
      EXPECT_EQ(on_terminal, shown(raw));
    }
    EXPECT_FALSE(
        node.Has("echo/z\xc2\x9b"
                 "z.sqd"));
  }
}

// The list's cells are code page 866's and each reaches the terminal as a
// glyph: U+009B in a tag, decoded or as its bytes, sends no C1 control.
TEST(CharsetScreen, NoC1ControlReachesTheTerminal) {
  for (const std::string set : {"", "UTF-8"}) {
    SCOPED_TRACE(set);
    CharsetNode t(set, "CSI\xc2\x9b[2J");
    const std::string cells = t.TagCells(2, 8);
    EXPECT_EQ(cells, set.empty() ? "CSI\xc2\x9b[2J" : "CSI?[2J");
    const CellEncoding encoding("UTF-8");
    std::string sent;
    for (char cell : cells) encoding.Append(sent, static_cast<uint8_t>(cell));
    for (size_t at = 0; (at = sent.find('\xc2', at)) != std::string::npos; ++at) {
      EXPECT_FALSE(at + 1 < sent.size() && static_cast<uint8_t>(sent[at + 1]) < 0xa0) << sent;
    }
  }
}

}  // namespace
}  // namespace zelvane
