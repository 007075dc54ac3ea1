// Shared pieces of the list-screen tests: a run state over a scratch node with
// its settings registered, area lines, and cell checks.
#ifndef ZELVANE_SELECTOR_SELECTOR_TESTING_H_
#define ZELVANE_SELECTOR_SELECTOR_TESTING_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cell_screen.h"
#include "run/run_state.h"
#include "selector/list_screen.h"
#include "testing/fixture.h"
#include "testing/scripted_console.h"

namespace zelvane {

// Remembers the screen at every key read, so a test can see what the
// operator saw while a message or a question waited, and where and how each
// "Deleting " text was written.
class RecordingConsole : public ScriptedConsole {
 public:
  uint8_t ReadKey() override {
    seen.push_back(screen());
    return ScriptedConsole::ReadKey();
  }
  void Write(std::string_view text) override {
    if (text.substr(0, 9) == "Deleting ") {
      deleting.push_back(std::to_string(screen().col()) + "," + std::to_string(screen().row()) +
                         "," + std::to_string(screen().text_color()) + ":" + std::string(text));
    }
    ScriptedConsole::Write(text);
  }
  std::vector<CellScreen> seen;
  std::vector<std::string> deleting;
};

// A run over a scratch node, its settings as start-up leaves them by default.
struct SelectorNode {
  Node node;
  RecordingConsole console;
  RunState run{console, node.files, node.heap};

  explicit SelectorNode(const std::string& areasPath = "C:\\SQUISH\\SQUISH.CFG") {
    UseDefaultSettings(run, areasPath);
  }
  void Add(const std::string& line) { run.AreaList.push_back(AreaRecord{line, 0}); }
  // Areas AREA.001 .. with bases echo\a001 ..
  void AddNumbered(int count) {
    for (int i = 1; i <= count; ++i) Add(Numbered(i));
  }
  static std::string Number(int i) {
    std::string n = std::to_string(i);
    return std::string(3 - std::min<size_t>(3, n.size()), '0') + n;
  }
  static std::string Numbered(int i) {
    return "EchoArea AREA." + Number(i) + " echo\\a" + Number(i) + " -$ -p2:5020/" +
           std::to_string(i);
  }
  ListState List(uint16_t top = 1, uint16_t cursor = 1) const {
    ListState list;
    list.ListCount = static_cast<uint16_t>(run.AreaList.size());
    list.TopIndex = top;
    list.CursorIndex = cursor;
    return list;
  }
  const CellScreen& screen() const { return console.screen(); }
  // The frame and the list as SelectAreas first draws them.
  void Show(const ListState& list) {
    DrawFrame(run);
    console.SetTextColor(kWhite);
    DrawList(run, list);
  }
};

// Every cell of the text at (col, row) holds its character in these colours.
inline ::testing::AssertionResult CellsAre(const CellScreen& screen, int col, int row,
                                           const std::string& text, int fg, int bg = 0) {
  for (size_t i = 0; i < text.size(); ++i) {
    const Cell& cell = screen.At(col + static_cast<int>(i), row);
    if (cell.ch != static_cast<uint8_t>(text[i]) || cell.fg != fg || cell.bg != bg) {
      return ::testing::AssertionFailure()
             << "column " << col + i << " row " << row << ": '" << cell.ch << "' " << int(cell.fg)
             << " on " << int(cell.bg) << ", expected '" << text[i] << "' " << fg << " on " << bg;
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace zelvane

#endif  // ZELVANE_SELECTOR_SELECTOR_TESTING_H_
