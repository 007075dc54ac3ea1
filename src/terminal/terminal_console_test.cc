#include "terminal/terminal_console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "process/run_exit.h"

namespace zelvane {
namespace {

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

std::string ReadAvailable(int fd) {
  std::string data;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) data.append(buf, static_cast<size_t>(n));
  return data;
}

// One pipe; the console writes to or reads from one end, the test the other.
class Pipe {
 public:
  Pipe() {
    EXPECT_EQ(pipe(fds_), 0);
    SetNonBlocking(fds_[0]);
  }
  ~Pipe() {
    for (int fd : fds_) {
      if (fd >= 0) close(fd);
    }
  }
  int read_fd() const { return fds_[0]; }
  int write_fd() const { return fds_[1]; }
  std::string Drain() { return ReadAvailable(fds_[0]); }
  void Put(const std::string& bytes) {
    ASSERT_EQ(write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void CloseWrite() {
    close(fds_[1]);
    fds_[1] = -1;
  }

 private:
  int fds_[2] = {-1, -1};
};

// A pseudo-terminal: the console gets the slave side, the test the master.
class Pty {
 public:
  Pty() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master_, 0);
    EXPECT_EQ(grantpt(master_), 0);
    EXPECT_EQ(unlockpt(master_), 0);
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    EXPECT_GE(slave_, 0);
    SetNonBlocking(master_);
    Resize(80, 25);
  }
  ~Pty() {
    close(slave_);
    close(master_);
  }
  int slave() const { return slave_; }

  void Resize(int cols, int rows) const {
    struct winsize size {};
    size.ws_col = static_cast<unsigned short>(cols);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(master_, TIOCSWINSZ, &size);
  }
  void Type(const std::string& bytes) const {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // The output so far; a pty passes it on asynchronously, so wait for a
  // text known to be in it.
  std::string ReadUntil(const std::string& marker) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (output_.find(marker) == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
      struct pollfd p = {master_, POLLIN, 0};
      poll(&p, 1, 100);
      output_ += ReadAvailable(master_);
    }
    EXPECT_NE(output_.find(marker), std::string::npos) << "waiting for " << marker;
    return std::move(output_);
  }
  // Waits until the slave side has input to read.
  void AwaitInput() {
    struct pollfd p = {slave_, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 10000), 1);
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string output_;
};

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::vector<int> ReadKeys(TerminalConsole& console, size_t count) {
  std::vector<int> keys;
  while (keys.size() < count) keys.push_back(console.ReadKey());
  return keys;
}

TEST(TerminalConsoleTest, PlainOutputToAFileHasNoEscapes) {
  Pipe in;
  Pipe out;
  std::string sent;
  {
    TerminalConsole console({in.read_fd(), out.write_fd(), false, "UTF-8"});
    console.SetTextColor(kYellow);
    console.SetBackground(1);
    console.Write("Reading zelvane.ctl... ");
    console.SetTextColor(kLightGrey);
    console.SetBackground(kBlack);
    console.Write("Done.");
    console.EndLine();
    console.HideCursor();
    console.Write("\x1b[2J\x07\x1e\x1f");
    console.StartTone(440);
    console.BeginFullScreen();
    console.ClearScreen();
    console.GotoXY(5, 5);
    console.Write("list");
    console.Wait(0);
    console.EndFullScreen();
    console.EndLine();
    sent = out.Drain();
    EXPECT_EQ(console.bytes_sent(), static_cast<long long>(sent.size()));
  }
  sent += out.Drain();
  EXPECT_EQ(sent, "Reading zelvane.ctl... Done.\n\u2190[2J\u2022\u25b2\u25bc\n");
}

// Each write the console makes, as one packet of a socket that keeps them
// apart: a text is out before the work it announces, a line in one write
// (the socket is no terminal, which would add the CR itself).
TEST(TerminalConsoleTest, ATextGoesOutAtOnceALineInOneWrite) {
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds), 0);
  Pipe in;
  auto packets = [&fds] {
    std::vector<std::string> got;
    char buf[4096];
    ssize_t n;
    while ((n = recv(fds[1], buf, sizeof buf, MSG_DONTWAIT)) > 0) {
      got.emplace_back(buf, static_cast<size_t>(n));
    }
    return got;
  };
  {
    TerminalConsole console({in.read_fd(), fds[0], true, "UTF-8"});
    console.Write("Reading squish.cfg... ");
    EXPECT_EQ(packets(), std::vector<std::string>{"Reading squish.cfg... "});
    console.WriteLine("Done.");
    EXPECT_EQ(packets(), std::vector<std::string>{"Done.\r\n"});
    console.SetTextColor(kYellow);
    console.WriteLine("Warning!");
    EXPECT_EQ(packets(), std::vector<std::string>{"\x1b[93;40mWarning!\r\n"});
    console.Write("Press any key");
    EXPECT_EQ(packets(), std::vector<std::string>{"Press any key"});
  }
  close(fds[0]);
  close(fds[1]);
}

// Each step's output on a terminal, in order: colours are sent only when
// text is written in a colour other than the terminal's.
TEST(TerminalConsoleTest, LineModeSendsColourOnlyWhenItChanges) {
  Pipe in;
  Pipe out;
  TerminalConsole console({in.read_fd(), out.write_fd(), true, "UTF-8"});
  struct Step {
    std::function<void()> action;
    const char* sent;
  };
  // One step a line: what is done, then what the terminal gets.
  // clang-format off
  const Step steps[] = {
      {[&] { console.Write("a"); }, "a"},
      {[&] { console.SetTextColor(kYellow); console.Write("b"); }, "\x1b[93;40mb"},
      {[&] { console.SetTextColor(kYellow); console.Write("c"); }, "c"},
      {[&] { console.SetTextColor(kRed); console.SetTextColor(kLightRed); console.Write("d"); }, "\x1b[91md"},
      {[&] { console.SetBackground(1); console.Write("e"); }, "\x1b[44me"},
      {[&] { console.EndLine(); }, "\x1b[0m\r\n"},
      {[&] { console.Write("f"); }, "\x1b[91;44mf"},
      {[&] { console.SetTextColor(kLightGrey); console.SetBackground(kBlack); console.Write("g"); }, "\x1b[0mg"},
      {[&] { console.SetTextColor(kGreen); console.Write(""); }, ""},
      {[&] { console.SetTextColor(kLightGrey); console.Write("h\x1b"); }, "h\u2190"},
      {[&] { console.StartTone(800); console.Wait(1); console.StopTone(); }, "\a"},
      {[&] { console.HideCursor(); console.HideCursor(); }, "\x1b[?25l"},
      {[&] { console.ShowCursor(); }, "\x1b[?25h"},
      {[&] { console.EndLine(); }, "\r\n"},
  };
  // clang-format on
  int i = 0;
  for (const Step& step : steps) {
    step.action();
    EXPECT_EQ(out.Drain(), step.sent) << "step " << i++;
  }
}

// The progress line: rewritten in place on a terminal and taken off the row
// before the next text; to a file or a pipe it never goes.
TEST(TerminalConsoleTest, ProgressLineOnlyOnATerminalAndGoneBeforeTheNextText) {
  Pipe in;
  Pipe out;
  TerminalConsole terminal({in.read_fd(), out.write_fd(), true, "UTF-8"});
  EXPECT_TRUE(terminal.HasProgressLine());
  terminal.ShowProgress("1 / 9");
  EXPECT_EQ(out.Drain(), "\r1 / 9\x1b[K");
  terminal.ShowProgress("20 / 90");
  EXPECT_EQ(out.Drain(), "\r20 / 90\x1b[K");
  terminal.Write("Done");
  terminal.EndLine();
  EXPECT_EQ(out.Drain(), "\r\x1b[KDone\r\n");
  EXPECT_EQ(terminal.screen().RowText(1), "Done");

  Pipe file;
  TerminalConsole plain({in.read_fd(), file.write_fd(), false, "UTF-8"});
  EXPECT_FALSE(plain.HasProgressLine());
  plain.ShowProgress("1 / 9");
  plain.Write("Done");
  EXPECT_EQ(file.Drain(), "Done");
}

TEST(TerminalConsoleTest, DosColoursMapToAnsi) {
  Pipe in;
  Pipe out;
  TerminalConsole console({in.read_fd(), out.write_fd(), true, "UTF-8"});
  const char* fg_codes[16] = {"30", "34", "32", "36", "31", "35", "33", nullptr,
                              "90", "94", "92", "96", "91", "95", "93", "97"};
  for (int color = 0; color < 16; ++color) {
    console.SetTextColor(static_cast<uint8_t>(color));
    console.Write("x");
    std::string expected = fg_codes[color] ? std::string("\x1b[") + fg_codes[color] + ";40mx" : "x";
    EXPECT_EQ(out.Drain(), expected) << "foreground " << color;
    console.SetTextColor(kLightGrey);
    console.Write("y");
    EXPECT_EQ(out.Drain(), fg_codes[color] ? "\x1b[0my" : "y");
  }
  const char* bg_codes[8] = {nullptr, "44", "42", "46", "41", "45", "43", "47"};
  for (int color = 1; color < 8; ++color) {
    console.SetBackground(static_cast<uint8_t>(color));
    console.Write("x");
    EXPECT_EQ(out.Drain(), std::string("\x1b[37;") + bg_codes[color] + "mx")
        << "background " << color;
    console.SetBackground(kBlack);
    console.Write("y");
    EXPECT_EQ(out.Drain(), "\x1b[0my");
  }
}

// Fills the model with a full screen of text, as the list screen does.
void PaintList(TerminalConsole& console) {
  console.ClearScreen();
  for (int row = 1; row <= kScreenRows; ++row) {
    console.GotoXY(1, row);
    console.SetTextColor(row % 2 ? kWhite : kLightGrey);
    console.SetBackground(row == 1 ? 1 : kBlack);
    console.Write(
        std::string(kScreenCols - (row == kScreenRows ? 1 : 0), static_cast<char>('A' + row)));
  }
}

TEST(TerminalConsoleTest, FullScreenSendsOnlyWhatChanged) {
  Pipe in;
  Pipe out;
  TerminalConsole console({in.read_fd(), out.write_fd(), true, "UTF-8"});
  std::string all;
  auto take = [&] {
    std::string sent = out.Drain();
    all += sent;
    return sent;
  };
  console.BeginFullScreen();
  PaintList(console);
  console.Wait(0);
  std::string first = take();
  EXPECT_EQ(first.rfind("\x1b[?1049h", 0), 0u);
  EXPECT_TRUE(Contains(first, "\x1b[2J"));
  EXPECT_TRUE(Contains(first, std::string(kScreenCols, 'B'))) << "one row goes out as one run";
  EXPECT_GT(first.size(), 2000u);

  console.Wait(0);
  EXPECT_EQ(take(), "") << "nothing changed";
  PaintList(console);
  console.KeyWaiting();
  EXPECT_EQ(take(), "") << "same cells written again";

  console.SetTextColor(kLightGrey);
  console.SetBackground(kBlack);
  console.GotoXY(10, 5);
  console.Write("Z");
  console.Wait(0);
  std::string second = take();
  EXPECT_TRUE(Contains(second, "\x1b[5;10H")) << second;
  EXPECT_TRUE(Contains(second, "Z")) << second;
  EXPECT_LT(second.size(), 24u) << second;

  console.GotoXY(20, 6);
  console.Write("1");
  console.GotoXY(23, 6);
  console.Write("2");
  console.GotoXY(30, 9);
  console.Write("3");
  console.GotoXY(33, 9);
  console.Write("4");
  console.Wait(0);
  std::string gaps = take();
  EXPECT_TRUE(Contains(gaps, "1GG2")) << "unchanged cells in the same colour rewritten: " << gaps;
  EXPECT_TRUE(Contains(gaps, "3\x1b[2C4")) << "cells in another colour skipped: " << gaps;

  console.SetTextColor(kYellow);
  console.GotoXY(1, 7);
  console.Write("yyyy");
  console.GotoXY(1, 8);
  console.Write("yyyy");
  console.Wait(0);
  EXPECT_TRUE(Contains(take(), "yyyy\x1b[8Hyyyy")) << "one colour change for both runs";

  console.HideCursor();
  EXPECT_EQ(take(), "") << "waits for the next update";
  console.Wait(0);
  EXPECT_EQ(take(), "\x1b[?25l");

  console.EndFullScreen();
  std::string left = take();
  EXPECT_EQ(left.rfind("\x1b[?1049l", 0), 0u) << left;
  console.Write("after");
  EXPECT_TRUE(Contains(take(), "after")) << "line mode again";
  EXPECT_EQ(console.bytes_sent(), static_cast<long long>(all.size()));
}

TEST(TerminalConsoleTest, ClosingRestoresTheTerminal) {
  struct Case {
    const char* name;
    bool full_screen;
  };
  for (Case c : {Case{"line mode", false}, Case{"full screen", true}}) {
    Pipe in;
    Pipe out;
    {
      TerminalConsole console({in.read_fd(), out.write_fd(), true, "UTF-8"});
      if (c.full_screen) console.BeginFullScreen();
      console.HideCursor();
      console.SetTextColor(kYellow);
      console.Write("x");
      console.Wait(0);
      out.Drain();
    }
    std::string tail = out.Drain();
    EXPECT_EQ(Contains(tail, "\x1b[?1049l"), c.full_screen) << c.name << ": " << tail;
    EXPECT_TRUE(Contains(tail, "\x1b[?25h")) << c.name;
    EXPECT_TRUE(Contains(tail, "\x1b[0m")) << c.name;
  }
}

// The set-up for the list says what the terminal refused: raw mode on
// input that is no terminal, the alternate screen on a terminal that hung up
// (its writes fail with EIO). A terminal that takes both is ready, its
// normal screen left as it was: the alternate screen entered and left in one
// write.
TEST(TerminalConsoleTest, PrepareFullScreenSaysWhatTheTerminalRefused) {
  {
    Pipe in;
    Pty pty;
    TerminalConsole console({in.read_fd(), pty.slave(), false, "UTF-8"});
    EXPECT_EQ(console.PrepareFullScreen(),
              "cannot set the terminal to raw mode: Inappropriate ioctl for device");
  }
  {
    Pty keys;
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    int hung_up = open(ptsname(master), O_RDWR | O_NOCTTY);
    close(master);
    if (hung_up >= 0) {
      TerminalConsole console({keys.slave(), hung_up, true, "UTF-8"});
      EXPECT_EQ(console.PrepareFullScreen(),
                "cannot switch the terminal to its alternate screen: Input/output error");
    }
    EXPECT_GE(hung_up, 0);
    if (hung_up >= 0) close(hung_up);
  }
  Pty pty;
  {
    TerminalConsole console({pty.slave(), pty.slave(), false, "UTF-8"});
    EXPECT_EQ(console.PrepareFullScreen(), "");
    console.Write("after");
  }
  EXPECT_TRUE(Contains(pty.ReadUntil("after"),
                       "\x1b[?1049h\x1b[?1049l"
                       "after"));
}

// While the window is smaller than the screen, a notice with both sizes
// stands in the list's place and keys but Esc are dropped; once the window is
// large enough the list is drawn whole again.
TEST(TerminalConsoleTest, SmallWindowShowsANoticeUntilTheListFits) {
  Pty pty;
  Pipe in;
  pty.Resize(60, 20);
  TerminalConsole console({in.read_fd(), pty.slave(), false, "UTF-8"});
  console.BeginFullScreen();
  console.ClearScreen();
  console.GotoXY(60, 5);
  console.Write("X");
  console.GotoXY(5, 20);
  console.Write("Y");
  console.GotoXY(80, 25);
  console.Write("W");
  console.Wait(0);
  std::string notice = pty.ReadUntil("60x20.");
  EXPECT_TRUE(Contains(notice, "The list needs a terminal of 80x24;")) << notice;
  EXPECT_FALSE(Contains(notice, "X"));
  EXPECT_FALSE(Contains(notice, "Y"));
  EXPECT_FALSE(Contains(notice, "W"));

  // Space, Down (an extended key) and Del are dropped; Esc comes through.
  in.Put(" \x1b[B\x1b[3~");
  EXPECT_FALSE(console.WaitForKey(50));
  EXPECT_FALSE(console.KeyWaiting());
  in.Put("y\x1b");
  EXPECT_EQ(console.ReadKey(), kEsc);

  pty.Resize(80, 25);
  raise(SIGWINCH);
  console.Wait(0);
  std::string repainted = pty.ReadUntil("W");
  EXPECT_TRUE(Contains(repainted, "\x1b[2J"));
  EXPECT_TRUE(Contains(repainted, "X"));
  EXPECT_TRUE(Contains(repainted, "Y"));
  in.Put("\x1b[B");
  EXPECT_EQ(ReadKeys(console, 2), (std::vector<int>{0, kScanDown}));
}

// One row short, the list still shows: the lower frame line (row 24) is left
// out and row 25 takes its place. A row fewer, or a column, and the notice
// stands instead.
TEST(TerminalConsoleTest, TwentyFourRowsShowTheListWithoutItsLowerFrameLine) {
  Pty pty;
  Pipe in;
  pty.Resize(80, 24);
  TerminalConsole console({in.read_fd(), pty.slave(), false, "UTF-8"});
  console.BeginFullScreen();
  PaintList(console);
  console.Wait(0);
  std::string sent = pty.ReadUntil(std::string(79, 'Z'));
  EXPECT_TRUE(Contains(sent, "\x1b[24H" + std::string(79, 'Z'))) << sent;
  EXPECT_TRUE(Contains(sent, "\x1b[23H\x1b[97m" + std::string(80, 'X'))) << sent;
  EXPECT_FALSE(Contains(sent, "Y")) << "row 24 is left out";
  EXPECT_FALSE(Contains(sent, "\x1b[25")) << sent;

  // A change on the left-out row sends nothing; one on row 25 goes to row 24.
  console.GotoXY(5, 24);
  console.Write("y");
  console.Wait(0);
  console.GotoXY(5, 25);
  console.Write("q");
  console.Wait(0);
  std::string changed = pty.ReadUntil("q");
  EXPECT_FALSE(Contains(changed, "y")) << changed;
  EXPECT_TRUE(Contains(changed, "\x1b[24;5H")) << changed;

  for (auto size : {std::pair<int, int>{80, 23}, {79, 24}}) {
    pty.Resize(size.first, size.second);
    raise(SIGWINCH);
    console.Wait(0);
    std::string notice = pty.ReadUntil("this one is " + std::to_string(size.first) + "x" +
                                       std::to_string(size.second) + ".");
    EXPECT_TRUE(Contains(notice, "The list needs a terminal of 80x24;")) << notice;
  }
}

// The notice names the size the list needs at the window's height: a list
// as tall as the window (Window Full) needs that height, not one row less;
// a window short of rows is told the least it could do with.
TEST(TerminalConsoleTest, TheNoticeNamesTheSizeTheListNeedsAtTheWindowsHeight) {
  struct Case {
    int screen_rows, window_cols, window_rows;
    const char* needs;
  };
  const Case cases[] = {
      {100, 79, 100, "80x100"}, {100, 80, 98, "80x99"}, {100, 79, 98, "80x99"},
      {25, 79, 25, "80x25"},    {25, 79, 24, "80x24"},
  };
  for (const Case& c : cases) {
    const std::string window = std::to_string(c.window_cols) + "x" + std::to_string(c.window_rows);
    SCOPED_TRACE(std::to_string(c.screen_rows) + " rows in " + window);
    Pty pty;
    Pipe in;
    pty.Resize(c.window_cols, c.window_rows);
    TerminalConsole console({in.read_fd(), pty.slave(), false, "UTF-8"});
    console.BeginFullScreen();
    console.SetScreenSize(kScreenCols, c.screen_rows);
    console.Wait(0);
    std::string notice = pty.ReadUntil("this one is " + window + ".");
    EXPECT_TRUE(Contains(notice, std::string("The list needs a terminal of ") + c.needs + ";"))
        << notice;
  }
}

// While a question stands behind the notice, the notice says how to answer
// it, and Esc is its no; once it has its answer, Esc is Esc again.
TEST(TerminalConsoleTest, InASmallWindowEscAnswersTheQuestionNo) {
  Pty pty;
  Pipe in;
  pty.Resize(60, 20);
  TerminalConsole console({in.read_fd(), pty.slave(), false, "UTF-8"});
  console.BeginFullScreen();
  console.Wait(0);
  pty.ReadUntil("leave the list.");
  console.SetQuestion(true);
  console.Wait(0);
  std::string notice = pty.ReadUntil("or press Esc for no.");
  EXPECT_TRUE(Contains(notice, "A question waits: make the window larger")) << notice;
  in.Put("y\x1b[By\x1b");
  EXPECT_EQ(console.ReadKey(), 'n');
  console.SetQuestion(false);
  console.Wait(0);
  pty.ReadUntil("leave the list.");
  in.Put("\x1b");
  EXPECT_EQ(console.ReadKey(), kEsc);

  // In a window that shows the question, Esc is only Esc.
  pty.Resize(80, 25);
  raise(SIGWINCH);
  console.SetQuestion(true);
  in.Put("\x1b");
  EXPECT_EQ(console.ReadKey(), kEsc);
}

// Whatever was typed before: bytes in the terminal's queue, a key already
// decoded and held, half a sequence. Only what comes after is read.
TEST(TerminalConsoleTest, DiscardPendingInputLeavesOnlyLaterKeys) {
  Pty pty;
  Pipe out;
  TerminalConsole console({pty.slave(), out.write_fd(), false, "UTF-8"});
  pty.Type("y");
  pty.AwaitInput();
  EXPECT_TRUE(console.KeyWaiting());
  pty.Type("Yy\x1b[");
  pty.AwaitInput();
  console.DiscardPendingInput();
  EXPECT_FALSE(console.KeyWaiting());
  pty.Type("3~n");
  EXPECT_EQ(ReadKeys(console, 3), (std::vector<int>{'3', '~', 'n'}));

  Pipe in;
  TerminalConsole piped({in.read_fd(), out.write_fd(), false, "UTF-8"});
  in.Put("yy\x1bO");
  piped.DiscardPendingInput();
  in.Put("n");
  EXPECT_EQ(piped.ReadKey(), 'n');
}

// The list's blanks are black too, not the terminal's own background: black
// is set before the screen is cleared and never given up for the defaults.
TEST(TerminalConsoleTest, TheListIsBlackThroughout) {
  Pipe in;
  Pipe out;
  TerminalConsole console({in.read_fd(), out.write_fd(), true, "UTF-8"});
  console.Write("before");
  console.BeginFullScreen();
  console.ClearScreen();
  console.SetTextColor(kWhite);
  console.GotoXY(3, 3);
  console.Write("white");
  console.SetTextColor(kLightGrey);
  console.GotoXY(3, 4);
  console.Write("grey");
  console.Wait(0);
  console.EndFullScreen();
  std::string sent = out.Drain();
  size_t entered = sent.find("\x1b[?1049h");
  size_t left = sent.find("\x1b[?1049l");
  ASSERT_NE(entered, std::string::npos);
  ASSERT_NE(left, std::string::npos);
  std::string list = sent.substr(entered, left - entered);
  EXPECT_TRUE(Contains(list, "\x1b[37;40m\x1b[H\x1b[2J")) << list;
  EXPECT_FALSE(Contains(list, "\x1b[0m")) << list;
  EXPECT_TRUE(Contains(list, "\x1b[37mgrey")) << list;
  EXPECT_EQ(sent.substr(left), "\x1b[?1049l\x1b[0m");
}

// The cells go out in the terminal's character set, line mode and list alike,
// and letters typed in it come back as their code page 866 bytes.
TEST(TerminalConsoleTest, TextGoesOutInTheTerminalsCharacterSet) {
  struct Case {
    const char* codeset;
    const char* sent;
    const char* typed;
    std::vector<int> keys;
  };
  // "Ёж" and the down mark, in code page 866.
  const std::string text = "\xf0\xa6\x1f";
  const std::vector<int> letters = {0xf0, 0xa6, kEsc};
  const Case cases[] = {
      {"UTF-8", "Ёж▼", "Ёж\x1b", letters},
      {"KOI8-R", "\xb3\xd6v", "\xb3\xd6\x1b", letters},
      {"CP1251", "\xa8\xe6v", "\xa8\xe6\x1b", letters},
      // A UTF-8 terminal under the C locale: its letters stand for nothing.
      {"ANSI_X3.4-1968", "??v", "\xd0\x81y\x1b", {'y', kEsc}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codeset);
    Pipe in;
    Pipe out;
    TerminalConsole console({in.read_fd(), out.write_fd(), true, c.codeset});
    console.Write(text);
    EXPECT_EQ(out.Drain(), c.sent);
    console.BeginFullScreen();
    console.GotoXY(1, 1);
    console.Write(text);
    console.Wait(0);
    EXPECT_TRUE(Contains(out.Drain(), std::string("\x1b[2J") + c.sent));
    in.Put(c.typed);
    EXPECT_EQ(ReadKeys(console, c.keys.size()), c.keys);
  }
}

TEST(TerminalConsoleTest, ACharacterCodePage866LacksGoesOutWhereTheSetHasIt) {
  struct Case {
    const char* codeset;
    char32_t character;
    const char* sent;
  };
  const Case cases[] = {
      {"UTF-8", U'✓', "✓"},
      {"KOI8-R", U'✓', "?"},
      {"ANSI_X3.4-1968", U'✓', "?"},
      {"CP1251", U'«', "\xab"},
      // A C1 control and a character two columns wide never go out.
      {"UTF-8", 0x9B, "?"},
      {"UTF-8", U'漢', "?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codeset);
    Pipe in;
    Pipe out;
    TerminalConsole console({in.read_fd(), out.write_fd(), true, c.codeset});
    console.WriteCharacter(c.character);
    EXPECT_EQ(out.Drain(), c.sent);
    console.BeginFullScreen();
    console.GotoXY(1, 1);
    console.Write("[");
    console.WriteCharacter(c.character);
    console.Write("]");
    console.Wait(0);
    EXPECT_TRUE(Contains(out.Drain(), std::string("[") + c.sent + "]"));
  }
}

TEST(TerminalConsoleTest, KeysFromATerminal) {
  Pty pty;
  Pipe out;
  struct termios before {};
  ASSERT_EQ(tcgetattr(pty.slave(), &before), 0);
  {
    TerminalConsole console({pty.slave(), out.write_fd(), false, "UTF-8"});
    struct termios raw {};
    ASSERT_EQ(tcgetattr(pty.slave(), &raw), 0);
    EXPECT_FALSE(raw.c_lflag & (ICANON | ECHO));
    EXPECT_TRUE(raw.c_lflag & ISIG) << "Ctrl-C must still interrupt";
    EXPECT_TRUE(raw.c_lflag & NOFLSH) << "a signal must not drop what is on its way out";
    EXPECT_FALSE(raw.c_iflag & (ICRNL | IXON));

    EXPECT_FALSE(console.KeyWaiting());
    pty.Type("k");
    pty.AwaitInput();
    EXPECT_TRUE(console.KeyWaiting());
    EXPECT_EQ(console.ReadKey(), 'k');
    EXPECT_FALSE(console.KeyWaiting());

    pty.Type("\x1b[Ax\r\x1bOH\x1b[4~\x7f\x1b[15~q\x1b");
    EXPECT_EQ(ReadKeys(console, 11), (std::vector<int>{0, 72, 'x', 13, 0, 71, 0, 79, 8, 'q', 27}));
    pty.Type("\x1b");
    pty.AwaitInput();
    EXPECT_TRUE(console.KeyWaiting()) << "a lone Esc is a key once its time is up";
    EXPECT_EQ(console.ReadKey(), 27);
  }
  struct termios after {};
  ASSERT_EQ(tcgetattr(pty.slave(), &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
  EXPECT_EQ(after.c_cc[VSUSP], before.c_cc[VSUSP]);
}

TEST(TerminalConsoleTest, WaitForKeyGivesUpWhenTheTimeIsUp) {
  Pty pty;
  Pipe out;
  TerminalConsole console({pty.slave(), out.write_fd(), false, "UTF-8"});
  long start = console.NowMs();
  EXPECT_FALSE(console.WaitForKey(60));
  long waited = console.NowMs() - start;
  EXPECT_GE(waited, 60);
  EXPECT_LT(waited, 5000);

  pty.Type("k");
  pty.AwaitInput();
  start = console.NowMs();
  EXPECT_TRUE(console.WaitForKey(5000));
  EXPECT_LT(console.NowMs() - start, 2500) << "a waiting key ends the wait at once";
  EXPECT_EQ(console.ReadKey(), 'k');

  // A sequence is finished, whatever the time left: Ctrl-Home, not Esc and bytes.
  pty.Type("\x1b[1;5H");
  pty.AwaitInput();
  EXPECT_TRUE(console.WaitForKey(0));
  EXPECT_EQ(ReadKeys(console, 2), (std::vector<int>{0, 0x77}));
}

TEST(TerminalConsoleTest, EndOfInputIsAConsoleError) {
  Pipe in;
  Pipe out;
  TerminalConsole console({in.read_fd(), out.write_fd(), false, "UTF-8"});
  in.Put("a\x1b");
  in.CloseWrite();
  EXPECT_EQ(ReadKeys(console, 2), (std::vector<int>{'a', 27}));
  EXPECT_FALSE(console.KeyWaiting());
  try {
    console.ReadKey();
    ADD_FAILURE() << "no error at the end of input";
  } catch (const RunExit& exit) {
    EXPECT_EQ(exit.code, kErrorConsole);
    EXPECT_EQ(exit.message, "Runtime error 105 at ReadKey.");
  }
}

// Runs `body` on a console of the pty in a child, which ends with what
// `body` gives once the console is gone; with `own_group` in a process group
// of its own, so that a stop is not dropped as in an orphaned one.
pid_t InChild(const Pty& pty, const std::function<int(TerminalConsole&)>& body,
              bool own_group = false) {
  const pid_t child = fork();
  if (child != 0) return child;
  if (own_group) setpgid(0, 0);
  int code;
  {
    TerminalConsole console({pty.slave(), pty.slave(), false, "UTF-8"});
    code = body(console);
  }
  _exit(code);
}

// The status the child exits with; -1 when it ended otherwise.
int ExitCode(pid_t child) {
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The handler runs in a child, which it ends; the parent sees the terminal.
TEST(TerminalConsoleTest, TerminatingSignalRestoresTheTerminal) {
  for (int signo : {SIGTERM, SIGQUIT, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signo));
    Pty pty;
    struct termios before {};
    ASSERT_EQ(tcgetattr(pty.slave(), &before), 0);
    const pid_t child = InChild(pty, [signo](TerminalConsole& console) {
      console.BeginFullScreen();
      console.HideCursor();
      console.SetTextColor(kYellow);
      console.Write("x");
      console.Wait(0);
      raise(signo);
      return 1;
    });
    ASSERT_GE(child, 0);
    EXPECT_EQ(ExitCode(child), 128 + signo);
    std::string sent = pty.ReadUntil("\x1b[0m");
    size_t entered = sent.find("\x1b[?1049h");
    ASSERT_NE(entered, std::string::npos);
    EXPECT_NE(sent.find("\x1b[?1049l", entered), std::string::npos) << sent;
    EXPECT_NE(sent.find("\x1b[?25h", entered), std::string::npos) << sent;
    struct termios after {};
    ASSERT_EQ(tcgetattr(pty.slave(), &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
  }
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// What the handler undoes is what reached the terminal: a sequence still in
// the buffer is neither undone nor, when its undoing was written, undone twice.
TEST(TerminalConsoleTest, TheHandlerUndoesWhatWasWrittenNotWhatWasQueued) {
  struct Case {
    const char* what;
    std::function<void(TerminalConsole&)> steps;
    size_t enters, leaves, hides, shows;
  };
  const Case cases[] = {
      {"the list queued, not yet drawn", [](TerminalConsole& c) { c.BeginFullScreen(); }, 0, 0, 0,
       0},
      {"the list drawn",
       [](TerminalConsole& c) {
         c.BeginFullScreen();
         c.HideCursor();
         c.Wait(0);
       },
       1, 1, 1, 1},
      {"the list left",
       [](TerminalConsole& c) {
         c.BeginFullScreen();
         c.Wait(0);
         c.EndFullScreen();
       },
       1, 1, 0, 0},
      {"the cursor hidden in line mode", [](TerminalConsole& c) { c.HideCursor(); }, 0, 0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pty pty;
    const pid_t child = InChild(pty, [&c](TerminalConsole& console) {
      c.steps(console);
      raise(SIGTERM);
      return 1;
    });
    ASSERT_GE(child, 0);
    EXPECT_EQ(ExitCode(child), 128 + SIGTERM);
    std::string sent = pty.ReadUntil("\x1b[0m");
    EXPECT_EQ(Count(sent, "\x1b[?1049h"), c.enters) << sent;
    EXPECT_EQ(Count(sent, "\x1b[?1049l"), c.leaves) << sent;
    EXPECT_EQ(Count(sent, "\x1b[?25l"), c.hides) << sent;
    EXPECT_EQ(Count(sent, "\x1b[?25h"), c.shows) << sent;
  }
}

bool RawModes(int fd) {
  struct termios modes {};
  return tcgetattr(fd, &modes) == 0 && (modes.c_lflag & (ICANON | ECHO)) == 0;
}

// Stops the child as Ctrl-Z does; true once it has stopped.
bool StopsAtCtrlZ(pid_t child) {
  int status = 0;
  return kill(child, SIGTSTP) == 0 && waitpid(child, &status, WUNTRACED) == child &&
         WIFSTOPPED(status);
}

// Whether the child ends with status 0.
bool EndsWell(pid_t child) { return ExitCode(child) == 0; }

// Ctrl-Z (SIGTSTP): the terminal as it was found while stopped; after SIGCONT
// raw modes, the alternate screen and the whole list again.
TEST(TerminalConsoleTest, StopAndContinue) {
  Pty pty;
  const pid_t child = InChild(
      pty,
      [](TerminalConsole& console) {
        console.BeginFullScreen();
        console.HideCursor();
        console.GotoXY(10, 10);
        console.Write("LIST");
        return console.ReadKey() == kEsc ? 0 : 1;
      },
      true);
  ASSERT_GE(child, 0);
  pty.ReadUntil("LIST");
  ASSERT_TRUE(RawModes(pty.slave()));
  ASSERT_TRUE(StopsAtCtrlZ(child));
  std::string stopped = pty.ReadUntil("\x1b[?25h");
  EXPECT_TRUE(Contains(stopped, "\x1b[?1049l")) << stopped;
  EXPECT_FALSE(RawModes(pty.slave()));

  ASSERT_EQ(kill(child, SIGCONT), 0);
  std::string back = pty.ReadUntil("LIST");
  EXPECT_TRUE(Contains(back, "\x1b[?1049h")) << back;
  EXPECT_TRUE(Contains(back, "\x1b[?25l")) << back;
  EXPECT_TRUE(Contains(back, "\x1b[2J")) << back;
  EXPECT_TRUE(RawModes(pty.slave()));
  pty.Type("\x1b");
  EXPECT_TRUE(EndsWell(child));
  EXPECT_FALSE(RawModes(pty.slave()));
}

// Stopped while it waits for a key outside the list (the debug pause, the
// purge's question), the program shows the waiting line again once it is
// continued, below what the shell wrote meanwhile.
TEST(TerminalConsoleTest, AfterAStopTheLineThatWaitsIsShownAgain) {
  struct Case {
    const char* what;
    bool ended;
    const char* again;
  };
  const Case cases[] = {
      {"a pause on a line of its own", true, "Debug mode. Press any key to continue.\r\n"},
      {"a question that waits at its end", false, "Sure? (y/n)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pty pty;
    const pid_t child = InChild(
        pty,
        [&c](TerminalConsole& console) {
          console.WriteLine("Reading areas.cfg... Done.");
          if (c.ended) {
            console.WriteLine("Debug mode. Press any key to continue.");
          } else {
            console.Write("Sure? (y/n)");
          }
          return console.ReadKey() == 'k' ? 0 : 1;
        },
        true);
    ASSERT_GE(child, 0);
    pty.ReadUntil(c.ended ? "continue.\r\n" : "(y/n)");
    ASSERT_TRUE(StopsAtCtrlZ(child));
    ASSERT_EQ(kill(child, SIGCONT), 0);
    std::string back = pty.ReadUntil(c.again);
    EXPECT_FALSE(Contains(back, "Reading")) << back;
    pty.Type("k");
    EXPECT_TRUE(EndsWell(child));
  }
}

}  // namespace
}  // namespace zelvane
