// The list of the built program on terminals as real nodes have them (tmux): a
// locale that is not UTF-8, job control in a shell, a window too small.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "codec/charset.h"
#include "testing/fixture.h"
#include "testing/selector_testing.h"
#include "testing/tmux.h"

namespace zelvane {
namespace {

using Lines = std::vector<std::string>;

std::string Two(int i) { return (i < 10 ? "0" : "") + std::to_string(i); }

// Sixty areas: every third with a Cyrillic tag in code page 866, some passed
// through, some with addresses of 16 and 22 characters, among short ones.
std::string Areas() {
  const char* const cyrillic[] = {"\x87\x85\x8b\x85\x8d\x9c", "\xa1\xa5\xe0\xa5\xa7\xa0",
                                  "\x8c\xae\xe1\xaa\xa2\xa0"};
  Lines lines = {"; a node with long addresses and Cyrillic tags"};
  for (int i = 1; i <= 60; ++i) {
    std::string tag =
        i % 3 == 0 ? std::string(cyrillic[i % 9 / 3]) + "." + Two(i) : "AREA." + Two(i);
    std::string address = "9:99/" + std::to_string(i);
    if (i % 7 == 0) address = "9:9999/9999.99" + Two(i);
    if (i % 11 == 0) address = "1234:5678/9012.34567" + Two(i);
    std::string line = "EchoArea " + tag + " echo\\a" + Two(i);
    if (i % 4 == 0) line += " -0";
    line += " -p" + address + " 9:99/2";
    lines.push_back(line);
  }
  return CrLf(lines);
}

void PutNode(const Node& node) {
  node.Put("zelvane.ctl", CrLf({"Squish areas.cfg", "Echo echo"}));
  node.Put("areas.cfg", Areas());
  MakeDir(node.dir / "echo");
  for (int i = 1; i <= 60; ++i) node.Put("echo/a" + Two(i) + ".sqd", "");
}

// A cell model's screen as a terminal in this character set shows it.
Lines Shown(const CellScreen& screen, const char* codeset) {
  CellEncoding encoding(codeset);
  Lines rows;
  for (int row = 1; row <= kScreenRows; ++row) {
    std::string text;
    for (int col = 1; col <= kScreenCols; ++col) encoding.Append(text, screen.At(col, row).ch);
    text.erase(text.find_last_not_of(' ') + 1);
    rows.push_back(text);
  }
  return rows;
}

// The screens a whole in-process run showed before each key it read.
std::vector<CellScreen> ModelScreens(const std::function<void(ScriptedConsole&)>& keys) {
  Node model;
  PutNode(model);
  RecordingConsole console;
  keys(console);
  EXPECT_EQ(model.RunOn(console), 0) << model.err.str();
  return console.seen;
}

bool RawModes(const std::string& tty) {
  int fd = open(tty.c_str(), O_RDWR | O_NOCTTY);
  struct termios modes {};
  bool raw = fd >= 0 && tcgetattr(fd, &modes) == 0 && (modes.c_lflag & (ICANON | ECHO)) == 0;
  if (fd >= 0) close(fd);
  return raw;
}

// The process state letter of /proc/<pid>/stat: 'T' while stopped.
char ProcessState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  size_t paren = line.rfind(')');
  return paren != std::string::npos && paren + 2 < line.size() ? line[paren + 2] : '?';
}

class TmuxTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Tmux::Available()) GTEST_SKIP() << "tmux is not installed";
    PutNode(node);
  }
  Tmux& Start(const std::vector<std::string>& argv, int cols = 80, int rows = 25) {
    pane = std::make_unique<Tmux>(argv, node.dir.path(), cols, rows);
    return *pane;
  }
  bool Shows(const Lines& rows) const {
    return PollUntil([&] { return pane->Lines() == rows; });
  }
  pid_t Program() const { return FindProcess(ZELVANE_BINARY, node.dir.path()); }

  Node node;
  std::unique_ptr<Tmux> pane;
};

// LANG=C in a UTF-8 terminal: only ASCII is sent, so every row stays in its
// columns, tags at column 29 and frame rows whole, page after page and after
// a deletion; the Cyrillic tags show as '?'.
TEST_F(TmuxTerminal, UnderLangCEveryByteIsAsciiAndEveryRowAligned) {
  std::vector<CellScreen> model = ModelScreens([](ScriptedConsole& c) {
    for (int i = 0; i < 3; ++i) c.Extended(kScanPgDn);
    c.Extended(kScanDown);
    c.Type(" ");
    c.Extended(kScanDel);
    // The answer comes once the question is up, after the Down's beep.
    c.Pause(1000);
    c.Type("y\x1b");
  });
  // Before the first key, after three PgDn, after the deletion.
  ASSERT_EQ(model.size(), 13u);
  const Lines first = Shown(model[0], "ANSI_X3.4-1968");
  const Lines paged = Shown(model[6], "ANSI_X3.4-1968");
  const Lines deleted = Shown(model[12], "ANSI_X3.4-1968");
  ASSERT_EQ(paged[5].substr(0, 4), " ^  ");
  ASSERT_EQ(paged[6].substr(28, 7), "??????.") << paged[6];

  Tmux& tmux = Start({"env", "LANG=C", ZELVANE_BINARY});
  EXPECT_TRUE(Shows(first)) << tmux.Screen();
  tmux.Press({"PgDn", "PgDn", "PgDn"});
  EXPECT_TRUE(Shows(paged)) << tmux.Screen();
  tmux.Press({"Down", "Space", "DC"});
  ASSERT_TRUE(tmux.WaitFor("Are YOU deleting this area(s)??? (y/n)")) << tmux.Screen();
  tmux.Press({"y"});
  EXPECT_TRUE(Shows(deleted)) << tmux.Screen();
  tmux.Press({"Escape"});
  ASSERT_TRUE(tmux.WaitForExit()) << tmux.Screen();
  EXPECT_EQ(tmux.ExitStatus(), 0);
  EXPECT_NE(tmux.Screen().find("All OK. Bye."), std::string::npos) << tmux.Screen();
  const std::string sent = tmux.Output();
  ASSERT_GT(sent.size(), 2000u);
  for (size_t i = 0; i < sent.size(); ++i) {
    ASSERT_LT(static_cast<uint8_t>(sent[i]), 128) << "byte " << i;
  }
}

// Ctrl-Z, or SIGTSTP sent with kill, in a shell with job control: while
// stopped the normal screen, the cursor and cooked modes; after fg the same
// list in raw mode. Under a wrapper (make demo, a script) the shell has the
// terminal back as soon as the wrapper stops, before the program has put the
// terminal right.
TEST_F(TmuxTerminal, StoppedAndBroughtBackWithFg) {
  struct Case {
    const char* what;
    std::string command;
    bool by_key;
  };
  const std::string binary = ZELVANE_BINARY;
  const Case cases[] = {
      {"Ctrl-Z", binary, true},
      {"kill -TSTP", binary, false},
      {"Ctrl-Z under a wrapper", "sh -c '" + binary + "; :'", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool by_key = c.by_key;
    Tmux& tmux = Start({"sh", "-i"});
    tmux.Type(c.command);
    tmux.Press({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Area names")) << tmux.Screen();
    tmux.Press({"Down", "Space"});
    ASSERT_TRUE(PollUntil([&] { return tmux.Lines()[6].substr(0, 5) == "| | -"; }));
    tmux.Press({"PgDn"});
    Lines list;
    ASSERT_TRUE(PollUntil([&] {
      Lines now = tmux.Lines();
      bool settled = now == list;
      list = now;
      return settled && list[5].rfind(" \u25b2", 0) == 0;
    })) << tmux.Screen();
    const pid_t pid = Program();
    ASSERT_GT(pid, 0);
    const std::string tty = tmux.PaneTty();
    ASSERT_TRUE(RawModes(tty));

    if (by_key) {
      tmux.Press({"C-z"});
    } else {
      ASSERT_EQ(kill(pid, SIGTSTP), 0);
    }
    ASSERT_TRUE(PollUntil([&] { return ProcessState(pid) == 'T'; })) << tmux.Screen();
    ASSERT_TRUE(PollUntil([&] { return !tmux.AlternateScreen(); })) << tmux.Screen();
    EXPECT_TRUE(tmux.CursorVisible());
    EXPECT_FALSE(RawModes(tty));
    EXPECT_EQ(tmux.Screen().find("[Esc to quit]"), std::string::npos) << tmux.Screen();

    tmux.Type("fg");
    tmux.Press({"Enter"});
    EXPECT_TRUE(Shows(list)) << tmux.Screen();
    EXPECT_TRUE(tmux.AlternateScreen());
    EXPECT_FALSE(tmux.CursorVisible());
    EXPECT_TRUE(RawModes(tty));

    tmux.Press({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("All OK. Bye.")) << tmux.Screen();
    EXPECT_FALSE(tmux.AlternateScreen());
    EXPECT_TRUE(tmux.CursorVisible());
    EXPECT_EQ(node.Get("areas.cfg"), Areas());
  }
}

// At 60x20 the list's place holds a notice with both sizes, and what is typed
// there is dropped; at 80x25 the list is back exactly as it was, and at
// 120x40 too, in the corner.
TEST_F(TmuxTerminal, ASmallWindowShowsANoticeUntilItIsLargeEnough) {
  const Lines first = Shown(ModelScreens([](ScriptedConsole& c) { c.Type("\x1b"); })[0], "UTF-8");
  Tmux& tmux = Start({ZELVANE_BINARY}, 60, 20);
  ASSERT_TRUE(tmux.WaitFor("this one is 60x20.")) << tmux.Screen();
  Lines notice = tmux.Lines();
  EXPECT_EQ(notice[0], "The list needs a terminal of 80x24;");
  EXPECT_EQ(notice[1], "this one is 60x20.");
  EXPECT_EQ(tmux.Screen().find("Area names"), std::string::npos) << tmux.Screen();
  // Typed blind, so dropped: the Del question could not be seen.
  tmux.Press({"Down", "Space", "DC", "y"});
  tmux.Resize(70, 30);
  ASSERT_TRUE(tmux.WaitFor("this one is 70x30.")) << tmux.Screen();

  tmux.Resize(80, 25);
  EXPECT_TRUE(Shows(first)) << tmux.Screen();
  // A larger window shows the same screen in its top left corner.
  tmux.Resize(120, 40);
  Lines larger = first;
  larger.resize(40);
  EXPECT_TRUE(Shows(larger)) << tmux.Screen();
  tmux.Press({"Escape"});
  ASSERT_TRUE(tmux.WaitForExit()) << tmux.Screen();
  EXPECT_EQ(tmux.ExitStatus(), 0);
  EXPECT_EQ(node.Get("areas.cfg"), Areas());
  for (int i = 1; i <= 60; ++i) EXPECT_TRUE(node.Has("echo/a" + Two(i) + ".sqd")) << i;
}

// The cell model's screen as a window of 24 rows shows it: row 24, the lower
// frame line, left out.
Lines ShownOn24Rows(const CellScreen& screen) {
  Lines rows = Shown(screen, "UTF-8");
  rows.erase(rows.begin() + 23);
  return rows;
}

// The screens of the model run before each key: Down, Space and Del, the
// answer a moment later, then Esc.
std::vector<CellScreen> DeleteSecondArea(char answer) {
  return ModelScreens([answer](ScriptedConsole& c) {
    c.Extended(kScanDown);
    c.Type(" ");
    c.Extended(kScanDel);
    c.Pause(1);
    c.Key(static_cast<uint8_t>(answer));
    c.Key(kEsc);
  });
}

std::string AreasWithoutTheSecond() {
  std::string areas = Areas();
  size_t start = areas.find("EchoArea AREA.02 ");
  return areas.erase(start, areas.find('\n', start) + 1 - start);
}

// The window xterm, GNOME Terminal and PuTTY open with: all 18 list rows,
// the key help and, on its last row, the Del question.
TEST_F(TmuxTerminal, AWindowOf80x24ShowsTheListAndTheDelQuestion) {
  const std::vector<CellScreen> model = DeleteSecondArea('y');
  // Reads: 0 and Down, Space, 0 and Del, the answer, Esc.
  ASSERT_EQ(model.size(), 7u);
  ASSERT_EQ(model[5].RowText(25), "    Are YOU deleting this area(s)??? (y/n)");
  Tmux& tmux = Start({ZELVANE_BINARY}, 80, 24);
  EXPECT_TRUE(Shows(ShownOn24Rows(model[0]))) << tmux.Screen();
  tmux.Press({"Down", "Space", "DC"});
  EXPECT_TRUE(Shows(ShownOn24Rows(model[5]))) << tmux.Screen();
  tmux.Press({"y"});
  EXPECT_TRUE(Shows(ShownOn24Rows(model[6]))) << tmux.Screen();
  tmux.Press({"Escape"});
  ASSERT_TRUE(tmux.WaitForExit()) << tmux.Screen();
  EXPECT_EQ(tmux.ExitStatus(), 0);
  EXPECT_EQ(node.Get("areas.cfg"), AreasWithoutTheSecond());
  EXPECT_FALSE(node.Has("echo/a02.sqd"));
}

// The window made too small while the Del question stands: the notice says
// that a question waits, and Esc answers it no.
TEST_F(TmuxTerminal, EscAnswersTheQuestionNoInAWindowTooSmallForIt) {
  const std::vector<CellScreen> model = DeleteSecondArea('n');
  ASSERT_EQ(model.size(), 7u);
  Tmux& tmux = Start({ZELVANE_BINARY});
  ASSERT_TRUE(tmux.WaitFor("Area names")) << tmux.Screen();
  tmux.Press({"Down", "Space", "DC"});
  ASSERT_TRUE(tmux.WaitFor("Are YOU deleting this area(s)??? (y/n)")) << tmux.Screen();
  tmux.Resize(60, 20);
  ASSERT_TRUE(tmux.WaitFor("to answer it, or press Esc for no.")) << tmux.Screen();
  tmux.Press({"y", "n", "Escape"});
  ASSERT_TRUE(tmux.WaitFor("press Esc to leave the list.")) << tmux.Screen();
  tmux.Resize(80, 25);
  EXPECT_TRUE(Shows(Shown(model[6], "UTF-8"))) << tmux.Screen();
  tmux.Press({"Escape"});
  ASSERT_TRUE(tmux.WaitForExit()) << tmux.Screen();
  EXPECT_EQ(tmux.ExitStatus(), 0);
  EXPECT_EQ(node.Get("areas.cfg"), Areas());
  EXPECT_TRUE(node.Has("echo/a02.sqd"));
}

// Ctrl-Z at the debug pause, then fg: the pause's line stands below the
// shell's, and a key goes on to the list.
TEST_F(TmuxTerminal, AfterFgTheDebugPauseIsShownAgain) {
  const std::string pause = "Debug mode. Press any key to continue.";
  Tmux& tmux = Start({"sh", "-i"});
  tmux.Type(std::string(ZELVANE_BINARY) + " d");
  tmux.Press({"Enter"});
  ASSERT_TRUE(tmux.WaitFor(pause)) << tmux.Screen();
  const pid_t pid = Program();
  ASSERT_GT(pid, 0);
  tmux.Press({"C-z"});
  ASSERT_TRUE(PollUntil([&] { return ProcessState(pid) == 'T'; })) << tmux.Screen();
  tmux.Type("fg");
  tmux.Press({"Enter"});
  ASSERT_TRUE(PollUntil([&] {
    const Lines rows = tmux.Lines();
    size_t fg = 0;
    while (fg < rows.size() && rows[fg].find("fg") == std::string::npos) ++fg;
    return std::find(rows.begin() + static_cast<long>(std::min(fg, rows.size())), rows.end(),
                     pause) != rows.end();
  })) << tmux.Screen();
  tmux.Type("x");
  ASSERT_TRUE(tmux.WaitFor("Area names")) << tmux.Screen();
  tmux.Press({"Escape"});
  ASSERT_TRUE(tmux.WaitFor("All OK. Bye.")) << tmux.Screen();
  EXPECT_EQ(node.Get("areas.cfg"), Areas());
}

}  // namespace
}  // namespace zelvane
