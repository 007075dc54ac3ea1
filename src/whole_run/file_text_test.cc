// Whole runs, on the screen and by the commands, over what an areas file or a
// control file holds beyond plain short lines: a stray character 26, area
// lines longer than 255 bytes, long path values, a UTF-8 byte-order mark.
// Each case is one the purge or a deletion once got wrong.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/commands.h"
#include "testing/fixture.h"

namespace zelvane {
namespace {

using Lines = std::vector<std::string>;

const std::string kBom = "\xEF\xBB\xBF";

// Keeps the list screen's rows as they stood when its first key was read.
class ListConsole : public ScriptedConsole {
 public:
  uint8_t ReadKey() override {
    if (full_screen() && rows.empty()) {
      for (int row = 1; row <= kScreenRows; ++row) rows.push_back(screen().RowText(row));
    }
    return ScriptedConsole::ReadKey();
  }
  // Whether a row of the list holds all these texts.
  bool Shows(const Lines& texts) const {
    for (const std::string& row : rows) {
      bool all = true;
      for (const std::string& text : texts) all = all && row.find(text) != std::string::npos;
      if (all) return true;
    }
    return false;
  }
  Lines rows;
};

// A node with its bases in `echo`, run by the commands and on the screen.
struct TextNode {
  TextNode(const std::string& ctl, const std::string& areas, const Lines& bases = {}) {
    node.Put("zelvane.ctl", ctl);
    node.Put("AREAS.BBS", areas);
    MakeDir(node.dir / "echo");
    for (const std::string& base : bases) node.Put("echo/" + base, base);
  }
  int Command(const Lines& args) { return node.Command(args, &out, &err); }
  // A screen run that leaves the list with Esc at once.
  int Screen(const Lines& args = {}) {
    console.Type("\x1b");
    return node.RunOn(console, args);
  }
  std::string OnDisk(const std::string& name) const { return node.dir / name + "\n"; }

  Node node;
  ListConsole console;
  std::string out;
  std::string err;
};

const std::string kCtl = CrLf({"Squish AREAS.BBS", "Echo echo"});

// In zelvane.ctl a character 26 still ends the text.
TEST(FileText, ACharacter26InTheAreasFileEndsNothing) {
  const std::string areas =
      CrLf({"EchoArea ONE echo\\one", "; a stray \x1a byte", "EchoArea TWO echo\\two"});
  TextNode t(kCtl + "\x1a" + CrLf({"Squish OTHER.BBS"}), areas, {"one.sqd", "two.sqd", "dead.sqd"});
  EXPECT_EQ(t.Command({"--list"}), kCommandDone) << t.err;
  EXPECT_EQ(t.out, "ONE\techo\\one\t\tHere\nTWO\techo\\two\t\tHere\n");
  EXPECT_EQ(t.Command({"--dead"}), kCommandDone) << t.err;
  EXPECT_EQ(t.out, t.OnDisk("echo/dead.sqd"));
  EXPECT_EQ(t.Screen(), 0);
  EXPECT_TRUE(t.console.Shows({"TWO"}));
}

// A line of 266 bytes whose path field runs past byte 255: cut there, its path
// would be echo\LINUX, the other area's, and its address and status lost.
TEST(FileText, AnAreaLineIsReadWhole) {
  const std::string linux = "EchoArea LINUX echo\\linux";
  const std::string general =
      "EchoArea LINUXGENERAL" + std::string(224, ' ') + "echo\\LINUXGENERAL -0 -p2:5020/99";
  ASSERT_EQ(general.find("echo\\LINUX") + 10, 255u);
  const std::string areas = CrLf({linux, general});
  const Lines bases = {"linux.sqd", "linux.sqi", "linuxgeneral.sqd", "linuxgeneral.sqi",
                       "dead.sqd"};
  TextNode t(kCtl, areas, bases);

  EXPECT_EQ(t.Command({"--list"}), kCommandDone) << t.err;
  EXPECT_EQ(t.out,
            "LINUX\techo\\linux\t\tHere\nLINUXGENERAL\techo\\LINUXGENERAL\t2:5020/99\tPass\n");
  EXPECT_EQ(t.Command({"--dead"}), kCommandDone) << t.err;
  EXPECT_EQ(t.out, t.OnDisk("echo/dead.sqd"));
  EXPECT_EQ(t.Command({"--delete", "LINUXGENERAL", "--dry-run"}), kCommandDone) << t.err;
  EXPECT_EQ(t.out, t.OnDisk("echo/linuxgeneral.sqd") + t.OnDisk("echo/linuxgeneral.sqi"));

  // The screen shows the fields past byte 255, and its purge erases only the dead base.
  EXPECT_EQ(t.Screen({"p"}), 0);
  EXPECT_TRUE(t.console.Shows({"LINUXGENERAL", "2:5020/99", "Pass"}));
  EXPECT_EQ(t.node.Get("AREAS.BBS"), areas);
  for (const std::string& base : bases) {
    EXPECT_EQ(t.node.Has("echo/" + base), base != "dead.sqd") << base;
  }
}

// An Echo folder of 275 characters: cut to 250 it would name its sibling.
TEST(FileText, APathValueIsTakenWhole) {
  const std::string parent = std::string(200, 'a') + "/";
  const std::string whole = parent + std::string(74, 'b');
  const std::string cut = parent + std::string(49, 'b');
  TextNode t(CrLf({"Squish AREAS.BBS", "Echo " + whole}), CrLf({"EchoArea LIVE echo\\live"}));
  for (const std::string& folder : {whole, cut}) {
    MakeDir(t.node.dir / folder);
    t.node.Put(folder + "/live.sqd", "");
    t.node.Put(folder + "/dead.sqd", "");
  }
  EXPECT_EQ(t.Command({"--dead"}), kCommandDone) << t.err;
  EXPECT_EQ(t.out, t.OnDisk(whole + "/dead.sqd"));
  EXPECT_EQ(t.Screen({"p"}), 0);
  EXPECT_FALSE(t.node.Has(whole + "/dead.sqd"));
  EXPECT_TRUE(t.node.Has(whole + "/live.sqd"));
  EXPECT_TRUE(t.node.Has(cut + "/dead.sqd"));
}

// An editor's byte-order mark hides neither the first area nor the first setting.
TEST(FileText, AByteOrderMarkIsNoPartOfTheFirstLine) {
  const std::string areas = CrLf({"EchoArea FIRST echo\\first", "EchoArea SECOND echo\\second"});
  const Lines bases = {"first.sqd", "second.sqd", "dead.sqd"};
  const std::string listed = "FIRST\techo\\first\t\tHere\nSECOND\techo\\second\t\tHere\n";
  struct Case {
    const char* what;
    std::string ctl;
    std::string areas;
    std::string partoss;  // the ParToss configuration, when there is one
  };
  const Case cases[] = {
      {"in the areas file", kCtl, kBom + areas, ""},
      {"in zelvane.ctl", kBom + kCtl, areas, ""},
      {"in the ParToss configuration",
       kBom + CrLf({"ParToss Yes", "ParTossCFG partoss.cfg", "Echo echo"}), areas,
       kBom + CrLf({"AreaFile AREAS.BBS"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextNode t(c.ctl, c.areas, bases);
    if (!c.partoss.empty()) t.node.Put("partoss.cfg", c.partoss);
    EXPECT_EQ(t.Command({"--list"}), kCommandDone) << t.err;
    EXPECT_EQ(t.out, listed);
    EXPECT_EQ(t.Command({"--dead"}), kCommandDone) << t.err;
    EXPECT_EQ(t.out, t.OnDisk("echo/dead.sqd"));
    EXPECT_EQ(t.Screen({"p"}), 0);
    EXPECT_TRUE(t.console.Shows({"FIRST"}));
    EXPECT_TRUE(t.node.Has("echo/first.sqd"));
    EXPECT_FALSE(t.node.Has("echo/dead.sqd"));
  }
}

}  // namespace
}  // namespace zelvane
