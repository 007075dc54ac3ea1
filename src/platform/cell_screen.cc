/*
 * Keeps a text screen in memory. Write hands its bytes one by one to Put, which fills the cell at
 * the cursor with the current colours and steps on; Put and EndLine share NextRow, which alone
 * scrolls. The cursor stays 1-based and in range, so cells are indexed unchecked.
 */
#include "platform/cell_screen.h"

#include <algorithm>

namespace zelvane {

CellScreen::CellScreen() { ClearScreen(); }

void CellScreen::GotoXY(int col, int row) {
  // Out-of-range positions are ignored, as the DOS console does.
  if (col < 1 || col > kScreenCols || row < 1 || row > kScreenRows) return;
  col_ = col;
  row_ = row;
}

void CellScreen::Write(std::string_view text) {
  for (char c : text) Put(static_cast<uint8_t>(c));
}

void CellScreen::Put(uint8_t ch) {
  cells_[row_ - 1][col_ - 1] = Cell{ch, fg_, bg_};
  // The wrap is immediate: a byte put in the last cell scrolls the screen at once.
  if (++col_ > kScreenCols) NextRow();
}

void CellScreen::EndLine() { NextRow(); }

void CellScreen::NextRow() {
  col_ = 1;
  if (row_ < kScreenRows) {
    ++row_;
    return;
  }
  std::move(cells_.begin() + 1, cells_.end(), cells_.begin());
  cells_.back().fill(Cell{' ', fg_, bg_});
}

void CellScreen::ClearToEndOfRow() {
  auto& line = cells_[row_ - 1];
  std::fill(line.begin() + (col_ - 1), line.end(), Cell{' ', fg_, bg_});
}

void CellScreen::ClearScreen() {
  for (auto& line : cells_) line.fill(Cell{' ', fg_, bg_});
  col_ = 1;
  row_ = 1;
}

std::string CellScreen::RowText(int row) const {
  std::string text = Text(1, row, kScreenCols);
  // On a blank row npos + 1 wraps to 0, so everything is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string CellScreen::Text(int col, int row, int length) const {
  std::string text;
  for (int c = col; c < col + length && c <= kScreenCols; ++c) {
    text += static_cast<char>(At(c, row).ch);
  }
  return text;
}

}  // namespace zelvane
