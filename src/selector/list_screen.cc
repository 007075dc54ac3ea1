#include "selector/list_screen.h"

#include <algorithm>

#include "codec/codec.h"
#include "codec/cp866.h"
#include "echoarea/area_line.h"
#include "run/banner.h"
#include "terminal/console.h"

namespace zelvane {
namespace {

// The header path's width on 80 columns: row 4 ends by column 79.
constexpr size_t kHeaderWidth = 59;
constexpr const char* kHeaderLabel = "Squish config file: ";
constexpr const char* kQuitLabel = "[Esc to quit]===";
constexpr const char* kKeyHelp =
    "Up/Dn/PgUp/PgDn/Home/End select area, Space to mark area, Del to delete area(s)";

// Ends in the last column but one, as the 79 columns of the 80x25 screen.
std::string FrameLine(int cols) {
  const std::string quit = kQuitLabel;
  return std::string(static_cast<size_t>(cols) - 1 - quit.size(), '=') + quit;
}

// A longer tag is cut where the frame lines end: run on, it would cover the
// next row's bars, or the lower frame line. Cut as cells, one a character.
std::string ShownTag(const RunState& run, std::string_view line) {
  return run.charset.ToCells(AreaTagView(line))
      .substr(0, static_cast<size_t>(run.console.ScreenCols() - kTagCol));
}

std::string TagOf(const RunState& run, int index) {
  return ShownTag(run, run.area_list[index - 1].line.view());
}

void DrawModeLabels(RunState& run) {
  Console& console = run.console;
  console.GotoXY(kModeLabelCol, kTopFrameRow);
  if (run.secure()) {
    console.SetTextColor(kLightRed);
    console.Write("[Secure mode]");
  } else {
    console.SetTextColor(kLightGreen);
    console.Write("[Normal mode]");
  }
  console.GotoXY(kDebugLabelCol, kTopFrameRow);
  if (!run.debug()) {
    console.SetTextColor(kRed);
    console.Write("============");
  } else {
    console.SetTextColor(kYellow);
    console.Write("<Debug mode>");
  }
}

// One list row; an index past the end leaves the row empty. Everything right
// of the address's 14 columns is cleared first, so that the row shows its own
// area only: what a longer address left between the fields goes. The address
// is written after the tag, so a long one still runs on over it.
// The Mark as the list shows it: its cells, or a character code page 866
// lacks, which a cell shows by itself.
struct ShownMark {
  std::string cells;
  char32_t character = 0;
};

ShownMark MarkOf(const RunState& run) {
  const std::string& mark = run.Setting(kSettingMark);
  ShownMark shown{run.charset.ToCells(mark)};
  const char32_t character = run.charset.FirstCodePoint(mark);
  if (character != kNoCharacter && Cp866FromUnicode(character) < 0) shown.character = character;
  return shown;
}

void DrawRow(RunState& run, const ListState& list, int y, int index, const ShownMark& mark) {
  Console& console = run.console;
  bool shown = index <= list.list_count;
  const std::string_view line = shown ? run.area_list[index - 1].line.view() : std::string_view();
  console.GotoXY(kAddressCol + kAddressWidth, y);
  console.ClearToEndOfRow();
  console.GotoXY(kTagCol, y);
  if (shown) console.Write(ShownTag(run, line));
  console.GotoXY(kAddressCol, y);
  console.Write(shown ? AreaAddress(line) : std::string(kAddressWidth, ' '));
  console.GotoXY(kStatusCol, y);
  if (!shown) {
    console.Write(std::string(kStatusWidth, ' '));
  } else {
    const AreaPasses status = AreaStatus(line);
    if (status == AreaPasses::kPass) console.SetTextColor(kYellow);
    console.Write(StatusWord(status));
  }
  console.SetTextColor(kWhite);
  console.GotoXY(kMarkCol, y);
  if (shown && run.area_list[index - 1].marked && mark.character != 0) {
    console.WriteCharacter(mark.character);
  } else if (shown && run.area_list[index - 1].marked) {
    console.Write(mark.cells);
  } else {
    console.Write(" ");
  }
}

}  // namespace

std::string ShortenPath(std::string_view path, uint8_t first_chars, size_t width) {
  constexpr size_t kLeastTail = 12;
  if (path.size() <= width) return std::string(path);
  size_t room = width > 3 + kLeastTail ? width - 3 - kLeastTail : 0;
  size_t head = std::min<size_t>(first_chars, room);
  size_t tail = std::min(width - 3 - head, path.size());
  return std::string(path.substr(0, head)) + "..." + std::string(path.substr(path.size() - tail));
}

void DrawFrame(RunState& run) {
  Console& console = run.console;
  const int cols = console.ScreenCols();
  const int rows = console.ScreenRows();
  const std::string frame = FrameLine(cols);
  const size_t header_width = kHeaderWidth + static_cast<size_t>(cols - kScreenCols);
  std::string header =
      ShortenPath(run.charset.ToCells(run.areas_file.path), run.path_first_chars, header_width);
  console.SetBackground(kBlack);
  console.ClearScreen();
  console.SetTextColor(kRed);
  console.WriteLine(frame);
  console.WriteLine(StartBanner());
  console.SetTextColor(kGreen);
  console.WriteLine(kKeyHelp);
  console.SetTextColor(kLightGrey);
  console.WriteLine(kHeaderLabel + header);
  console.WriteLine(frame);
  // The lower frame line, above the message row.
  console.GotoXY(1, rows - 1);
  console.WriteLine(frame);
  const int last_list_row = kFirstListRow + PageRowsFor(rows) - 1;
  for (int y = kFirstListRow + 1; y < last_list_row; ++y) {
    console.GotoXY(kRightBarCol, y);
    console.Write("|");
    console.GotoXY(kLeftBarCol, y);
    console.Write("|");
  }
  console.SetTextColor(kBrown);
  console.GotoXY(kAddressCol, kTitleRow);
  console.Write("AreaTo Address");
  console.GotoXY(kStatusTitleCol, kTitleRow);
  console.Write("Status");
  console.GotoXY(kTagCol, kTitleRow);
  console.Write("Area names");
  DrawModeLabels(run);
}

void DrawList(RunState& run, const ListState& list) {
  Console& console = run.console;
  const ShownMark mark = MarkOf(run);
  for (int r = 1; r <= list.page_rows; ++r) {
    DrawRow(run, list, r + kFirstListRow - 1, list.top_index + r - 1, mark);
  }
  console.GotoXY(kScrollCol, kFirstListRow);
  console.Write(std::string(1, list.top_index > 1 ? kUpMark : ' '));
  console.GotoXY(kScrollCol, kFirstListRow + list.page_rows - 1);
  const bool more = list.top_index + list.page_rows - 1 < list.list_count;
  console.Write(std::string(1, more ? kDownMark : ' '));
  HighlightRow(run, list, true);
}

void HighlightRow(RunState& run, const ListState& list, bool on) {
  if (list.list_count == 0) return;
  Console& console = run.console;
  console.GotoXY(kTagCol, list.cursor_index - list.top_index + kFirstListRow);
  console.SetBackground(on ? kLightGrey : kBlack);
  console.SetTextColor(on ? kBlack : kWhite);
  console.Write(TagOf(run, list.cursor_index));
  console.SetBackground(kBlack);
  console.SetTextColor(kWhite);
}

}  // namespace zelvane
