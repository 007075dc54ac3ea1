/*
 * Keeps the screen as one array of cells, row after row, with a cursor and the current colours.
 * Written cells pass through one Put, which stores and advances; a full row or an ended line goes
 * on to NextRow, which moves down or scrolls. The cursor therefore stays inside the grid, and
 * writing needs no bounds check.
 */
#include "terminal/cell_screen.h"

#include <algorithm>
#include <cstddef>

namespace zelvane {

CellScreen::CellScreen(int width, int height) { Resize(width, height); }

void CellScreen::Resize(int width, int height) {
  width_ = width;
  height_ = height;
  cells_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), Cell{});
  ClearScreen();
}

void CellScreen::GotoXY(int col, int row) {
  // Out-of-range positions are ignored, as the DOS console does.
  if (col < 1 || col > width_ || row < 1 || row > height_) return;
  col_ = col;
  row_ = row;
}

void CellScreen::Write(std::string_view text) {
  for (char c : text) Put(static_cast<uint8_t>(c));
}

void CellScreen::Put(uint8_t ch) { Put(Cell{ch, fg_, bg_}); }

void CellScreen::WriteCharacter(char32_t character) { Put(Cell{'?', fg_, bg_, character}); }

void CellScreen::Put(const Cell& cell) {
  cells_[Index(col_, row_)] = cell;
  // The wrap comes at once, not with the next character: filling the bottom right cell already
  // scrolls the screen.
  if (++col_ > width_) NextRow();
}

void CellScreen::EndLine() { NextRow(); }

void CellScreen::NextRow() {
  col_ = 1;
  if (row_ < height_) {
    ++row_;
    return;
  }
  std::move(cells_.begin() + width_, cells_.end(), cells_.begin());
  std::fill(cells_.end() - width_, cells_.end(), Cell{' ', fg_, bg_});
}

void CellScreen::ClearToEndOfRow() {
  // On the last row this index equals the number of cells, which gives the end iterator.
  auto row_end = cells_.begin() + static_cast<std::ptrdiff_t>(Index(1, row_ + 1));
  std::fill(cells_.begin() + static_cast<std::ptrdiff_t>(Index(col_, row_)), row_end,
            Cell{' ', fg_, bg_});
}

void CellScreen::ClearScreen() {
  std::fill(cells_.begin(), cells_.end(), Cell{' ', fg_, bg_});
  col_ = 1;
  row_ = 1;
}

std::string CellScreen::RowText(int row) const {
  std::string text = Text(1, row, width_);
  // For a blank row the search gives npos, and npos + 1 is 0, so the whole text goes.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string CellScreen::Text(int col, int row, int length) const {
  std::string text;
  for (int c = col; c < col + length && c <= width_; ++c) {
    text += static_cast<char>(At(c, row).ch);
  }
  return text;
}

}  // namespace zelvane
