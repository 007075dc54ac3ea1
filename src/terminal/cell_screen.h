// The cell model, 80x25 unless given another size: character byte and colours
// per cell, a cursor, and the DOS rules for wrapping at the last column and
// scrolling at the last row.
#ifndef ZELVANE_TERMINAL_CELL_SCREEN_H_
#define ZELVANE_TERMINAL_CELL_SCREEN_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/console.h"

namespace zelvane {

struct Cell {
  uint8_t ch = ' ';
  uint8_t fg = kLightGrey;
  uint8_t bg = kBlack;
  // A character code page 866 lacks, shown in this cell instead of `ch`
  // (which is '?' for every reader of the cells); 0 for none.
  char32_t character = 0;
  bool operator==(const Cell& o) const {
    return ch == o.ch && fg == o.fg && bg == o.bg && character == o.character;
  }
  bool operator!=(const Cell& o) const { return !(*this == o); }
};

class CellScreen {
 public:
  explicit CellScreen(int width = kScreenCols, int height = kScreenRows);

  // A new size, every cell cleared and the cursor at the top left; the
  // colours and the cursor's visibility stay.
  void Resize(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }

  void GotoXY(int col, int row);
  void Write(std::string_view text);
  // One cell showing a character that code page 866 lacks.
  void WriteCharacter(char32_t character);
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
  const Cell& At(int col, int row) const { return cells_[Index(col, row)]; }
  // The characters of one row, trailing blanks removed.
  std::string RowText(int row) const;
  // The characters of columns [col, col + length) of one row.
  std::string Text(int col, int row, int length) const;

 private:
  size_t Index(int col, int row) const {
    return static_cast<size_t>(row - 1) * static_cast<size_t>(width_) +
           static_cast<size_t>(col - 1);
  }
  void Put(uint8_t ch);
  void Put(const Cell& cell);
  void NextRow();

  int width_;
  int height_;
  std::vector<Cell> cells_;
  int col_ = 1;
  int row_ = 1;
  uint8_t fg_ = kLightGrey;
  uint8_t bg_ = kBlack;
  bool cursor_visible_ = true;
};

}  // namespace zelvane

#endif  // ZELVANE_TERMINAL_CELL_SCREEN_H_
