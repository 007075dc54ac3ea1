// The 80x25 cell model: character byte and colours per cell, a cursor, and the
// DOS rules for wrapping at column 80 and scrolling at the last row.
#ifndef ZELVANE_PLATFORM_CELL_SCREEN_H_
#define ZELVANE_PLATFORM_CELL_SCREEN_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console.h"

namespace zelvane {

struct Cell {
  uint8_t ch = ' ';
  uint8_t fg = kLightGrey;
  uint8_t bg = kBlack;
  bool operator==(const Cell& o) const { return ch == o.ch && fg == o.fg && bg == o.bg; }
  bool operator!=(const Cell& o) const { return !(*this == o); }
};

class CellScreen {
 public:
  CellScreen();

  void GotoXY(int col, int row);
  void Write(std::string_view text);
  void EndLine();
  void ClearToEndOfRow();
  void ClearScreen();
  void SetTextColor(uint8_t color) { fg_ = color & 15; }
  void SetBackground(uint8_t color) { bg_ = color & 15; }

  uint8_t text_color() const { return fg_; }
  uint8_t background() const { return bg_; }
  int col() const { return col_; }
  int row() const { return row_; }
  bool cursor_visible() const { return cursor_visible_; }
  void set_cursor_visible(bool visible) { cursor_visible_ = visible; }

  // 1-based access.
  const Cell& At(int col, int row) const { return cells_[row - 1][col - 1]; }
  // The characters of one row, trailing blanks removed.
  std::string RowText(int row) const;
  // The characters of columns [col, col + length) of one row.
  std::string Text(int col, int row, int length) const;

 private:
  void Put(uint8_t ch);
  void NextRow();

  std::array<std::array<Cell, kScreenCols>, kScreenRows> cells_;
  int col_ = 1;
  int row_ = 1;
  uint8_t fg_ = kLightGrey;
  uint8_t bg_ = kBlack;
  bool cursor_visible_ = true;
};

}  // namespace zelvane

#endif  // ZELVANE_PLATFORM_CELL_SCREEN_H_
