// The full-screen renderer judged by what a terminal would show: its bytes,
// played on a small terminal of the sequences it sends, give the console's
// screen, and no more bytes than the changed cells need. The exact bytes of
// chosen cases are in terminal_console_test.cc.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "codec/cp866.h"
#include "terminal/cell_screen.h"
#include "terminal/console.h"
#include "terminal/terminal_console.h"

namespace zelvane {
namespace {

// The DOS colour of each ANSI colour number: the two orders differ in blue,
// red, cyan and brown.
constexpr uint8_t kDosOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// An 80x25 terminal that knows the sequences the console sends: cursor
// moves, colours, clears, and UTF-8 text.
class PlayedTerminal {
 public:
  void Play(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size();) {
      if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
        i = Control(bytes, i + 2);
      } else {
        i = Text(bytes, i);
      }
    }
  }
  const Cell& At(int col, int row) const { return cells_[row - 1][col - 1]; }
  int col() const { return col_; }
  int row() const { return row_; }
  bool cursor_visible() const { return cursor_visible_; }

 private:
  size_t Control(const std::string& bytes, size_t at) {
    const bool is_private = bytes[at] == '?';
    if (is_private) ++at;
    std::vector<int> params = {0};
    for (; at < bytes.size() && !isalpha(static_cast<unsigned char>(bytes[at])); ++at) {
      if (bytes[at] == ';') {
        params.push_back(0);
      } else {
        params.back() = params.back() * 10 + (bytes[at] - '0');
      }
    }
    const char command = bytes[at];
    const int first = params[0] == 0 ? 1 : params[0];
    if (is_private) {
      if (params[0] == 25) cursor_visible_ = command == 'h';
    } else if (command == 'H') {
      row_ = first;
      col_ = params.size() < 2 || params[1] == 0 ? 1 : params[1];
    } else if (command == 'C') {
      col_ += first;
    } else if (command == 'J') {
      for (auto& line : cells_) line.fill(Blank());
    } else if (command == 'K') {
      for (int c = col_; c <= kScreenCols; ++c) cells_[row_ - 1][c - 1] = Blank();
    } else if (command == 'm') {
      for (int code : params) Sgr(code);
    } else {
      ADD_FAILURE() << "unknown sequence " << command;
    }
    return at + 1;
  }
  void Sgr(int code) {
    if (code == 0) {
      fg_ = kLightGrey;
      bg_ = kBlack;
    } else if (code >= 30 && code <= 37) {
      fg_ = kDosOfAnsi[code - 30];
    } else if (code >= 90 && code <= 97) {
      fg_ = static_cast<uint8_t>(kDosOfAnsi[code - 90] + 8);
    } else if (code >= 40 && code <= 47) {
      bg_ = kDosOfAnsi[code - 40];
    }
  }
  size_t Text(const std::string& bytes, size_t at) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
    char32_t cp = length == 1 ? lead : lead & (0x7f >> length);
    for (size_t k = 1; k < length; ++k) cp = cp << 6 | (bytes[at + k] & 0x3f);
    if (col_ > kScreenCols) {
      col_ = 1;
      ++row_;
    }
    const int byte = Cp866FromUnicode(cp);
    EXPECT_GE(byte, 0) << "a character no cell shows: " << static_cast<uint32_t>(cp);
    if (row_ <= kScreenRows) {
      cells_[row_ - 1][col_ - 1] = Cell{static_cast<uint8_t>(byte), fg_, bg_};
    }
    ++col_;
    return at + length;
  }
  Cell Blank() const { return Cell{' ', fg_, bg_}; }

  std::array<std::array<Cell, kScreenCols>, kScreenRows> cells_{};
  int col_ = 1;
  int row_ = 1;
  uint8_t fg_ = kLightGrey;
  uint8_t bg_ = kBlack;
  bool cursor_visible_ = true;
};

bool IsBlankCell(uint8_t ch) { return ch == ' ' || ch == 0; }

// What a viewer sees of a cell: a blank shows its background only, byte 0
// shows as a space.
bool SeenAlike(const Cell& a, const Cell& b) {
  if (IsBlankCell(a.ch) || IsBlankCell(b.ch)) {
    return IsBlankCell(a.ch) && IsBlankCell(b.ch) && a.bg == b.bg;
  }
  return a == b;
}

using Cells = std::array<std::array<Cell, kScreenCols>, kScreenRows>;

Cells CellsOf(const CellScreen& screen) {
  Cells cells;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int col = 1; col <= kScreenCols; ++col) cells[row - 1][col - 1] = screen.At(col, row);
  }
  return cells;
}

// The most an update may send: for each changed cell its character (three
// bytes at most in UTF-8), a colour change where its colours differ from the
// changed cell before it, a cursor move for each run of changed cells, and the
// cursor's place and visibility at the end.
size_t Budget(const Cells& before, const Cells& after) {
  constexpr size_t kChar = 3;
  constexpr size_t kColours = sizeof "\x1b[97;47m" - 1;
  constexpr size_t kMove = sizeof "\x1b[25;80H" - 1;
  constexpr size_t kCursor = kMove + sizeof "\x1b[?25l" - 1;
  size_t budget = kCursor;
  Cell last{0, 255, 255};
  for (int row = 0; row < kScreenRows; ++row) {
    bool in_run = false;
    for (int col = 0; col < kScreenCols; ++col) {
      const Cell& cell = after[row][col];
      const bool changed = !SeenAlike(cell, before[row][col]);
      if (changed && !in_run) budget += kMove;
      in_run = changed;
      if (!changed) continue;
      budget += kChar;
      if (cell.fg != last.fg || cell.bg != last.bg) budget += kColours;
      last = cell;
    }
  }
  return budget;
}

void ExpectSameScreen(const PlayedTerminal& terminal, const CellScreen& screen) {
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int col = 1; col <= kScreenCols; ++col) {
      const Cell& want = screen.At(col, row);
      const Cell& got = terminal.At(col, row);
      ASSERT_TRUE(SeenAlike(got, want))
          << "at " << col << "," << row << ": shows " << int{got.ch} << " in " << int{got.fg}
          << " on " << int{got.bg} << ", the screen holds " << int{want.ch} << " in "
          << int{want.fg} << " on " << int{want.bg};
    }
  }
  EXPECT_EQ(terminal.cursor_visible(), screen.cursor_visible());
  if (screen.cursor_visible()) {
    EXPECT_EQ(terminal.col(), screen.col());
    EXPECT_EQ(terminal.row(), screen.row());
  }
}

// Random edits of a list-like screen: colours, moves, texts of any byte
// (box drawing, letters, blanks, control bytes), clears, the cursor; the
// last row's last column scrolls the whole screen.
void RandomEdit(std::mt19937& random, TerminalConsole& console) {
  switch (random() % 9) {
    case 0:
      console.SetTextColor(static_cast<uint8_t>(random() % 16));
      break;
    case 1:
      console.SetBackground(static_cast<uint8_t>(random() % 8));
      break;
    case 2:
      console.ClearToEndOfRow();
      break;
    case 3:
      if (random() % 2)
        console.HideCursor();
      else
        console.ShowCursor();
      break;
    case 4:
      if (random() % 20 == 0) console.ClearScreen();
      break;
    case 5: {
      // Letters a few cells apart in changing colours: the gaps between them
      // may be rewritten only where their colours allow.
      const int row = static_cast<int>(1 + random() % kScreenRows);
      const int col = static_cast<int>(1 + random() % (kScreenCols - 12));
      for (int k = 0; k < 6; ++k) {
        console.SetTextColor(static_cast<uint8_t>(random() % 16));
        console.GotoXY(col + 2 * k, row);
        console.Write(std::string(1, static_cast<char>('a' + random() % 26)));
      }
      break;
    }
    default: {
      console.GotoXY(static_cast<int>(1 + random() % kScreenCols),
                     static_cast<int>(1 + random() % kScreenRows));
      std::string text(1 + random() % 30, ' ');
      const char* const k_kinds[] = {"  ", "\xc4\xb3\xda\xbf", "AbZ9", "\xa0\xe0\x80", "\x01\x1b"};
      const std::string kind = k_kinds[random() % 5];
      for (char& c : text) c = kind[random() % kind.size()];
      console.Write(text);
      break;
    }
  }
}

TEST(TerminalRender, WhatATerminalShowsIsTheScreenWithinABudget) {
  for (unsigned seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE(seed);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    int in[2];
    ASSERT_EQ(pipe(in), 0);
    {
      TerminalConsole console({in[0], fds[1], true, "UTF-8"});
      PlayedTerminal terminal;
      std::mt19937 random(seed);
      console.BeginFullScreen();
      Cells shown{};
      for (int update = 0; update < 60; ++update) {
        for (auto i = random() % 12; i > 0; --i) RandomEdit(random, console);
        const long long sent_before = console.bytes_sent();
        console.Wait(0);
        std::string sent;
        char buf[65536];
        ssize_t n;
        while ((n = read(fds[0], buf, sizeof buf)) > 0) sent.append(buf, static_cast<size_t>(n));
        ASSERT_EQ(static_cast<long long>(sent.size()), console.bytes_sent() - sent_before);
        terminal.Play(sent);
        ASSERT_NO_FATAL_FAILURE(ExpectSameScreen(terminal, console.screen()))
            << "update " << update;
        const Cells now = CellsOf(console.screen());
        // The first update also enters the alternate screen and clears it.
        if (update > 0) {
          EXPECT_LE(sent.size(), Budget(shown, now)) << "update " << update;
        }
        shown = now;
      }
      console.EndFullScreen();
    }
    for (int fd : {fds[0], fds[1], in[0], in[1]}) close(fd);
  }
}

}  // namespace
}  // namespace zelvane
