// Shared pieces of the list-screen tests: a run state over a scratch node with
// its settings registered, area lines, and cell checks.
#ifndef ZELVANE_TESTING_SELECTOR_TESTING_H_
#define ZELVANE_TESTING_SELECTOR_TESTING_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "run/run_state.h"
#include "selector/keys.h"
#include "selector/list_screen.h"
#include "terminal/cell_screen.h"
#include "terminal/console.h"
#include "testing/fixture.h"
#include "testing/kept_lines.h"
#include "testing/scripted_console.h"
#include "testing/tmux.h"

namespace zelvane {

// Remembers the screen at every key read and every timed wait, so a test can see what the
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
  bool WaitForKey(int milliseconds) override {
    waits.push_back({screen(), milliseconds});
    return ScriptedConsole::WaitForKey(milliseconds);
  }
  struct Waited {
    CellScreen screen;
    int ms;
  };
  std::vector<CellScreen> seen;
  std::vector<Waited> waits;
  std::vector<std::string> deleting;
};

// A run over a scratch node, its settings as start-up leaves them by default.
struct SelectorNode {
  Node node;
  RecordingConsole console;
  RunState run{console, node.files, node.heap};
  KeptLines kept;

  explicit SelectorNode(const std::string& areas_path = "C:\\SQUISH\\SQUISH.CFG") {
    UseDefaultSettings(run, areas_path);
  }
  void Add(const std::string& line) { run.area_list.push_back(AreaRecord{kept.Keep(line), false}); }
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
    list.list_count = static_cast<uint16_t>(run.area_list.size());
    list.top_index = top;
    list.cursor_index = cursor;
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

// One step of a key script: a plain key, an extended key, or a pause of the
// operator's before the next key.
struct KeyPress {
  bool extended;
  uint8_t value;
  int pause_ms = 0;
};

constexpr KeyPress kUp{true, kScanUp}, kDown{true, kScanDown}, kHome{true, kScanHome},
    kEnd{true, kScanEnd}, kPgUp{true, kScanPgUp}, kPgDn{true, kScanPgDn}, kLeft{true, kScanLeft},
    kRight{true, kScanRight}, kDel{true, kScanDel}, kSpace{false, ' '};
constexpr KeyPress Typed(char c) { return {false, static_cast<uint8_t>(c)}; }
constexpr KeyPress Ext(uint8_t scan) { return {true, scan}; }
constexpr KeyPress Pause(int ms) { return {false, 0, ms}; }

// Each character of the text as a typed key.
inline std::vector<KeyPress> Text(const std::string& text) {
  std::vector<KeyPress> keys;
  for (char c : text) keys.push_back(Typed(c));
  return keys;
}

inline std::vector<KeyPress> Times(int n, KeyPress key) {
  std::vector<KeyPress> keys(n, key);
  return keys;
}

inline void Queue(ScriptedConsole& console, const std::vector<KeyPress>& keys) {
  for (const KeyPress& k : keys) {
    if (k.pause_ms > 0)
      console.Pause(k.pause_ms);
    else if (k.extended)
      console.Extended(k.value);
    else
      console.Key(k.value);
  }
}

// Queues the keys and Esc, and runs the loop to its end.
inline void RunKeys(SelectorNode& t, ListState& list, const std::vector<KeyPress>& keys) {
  Queue(t.console, keys);
  t.console.Key(kEsc);
  RunKeyLoop(t.run, list);
}

inline ::testing::AssertionResult Beeped(const ScriptedConsole& console, size_t count) {
  if (console.tones().size() != count) {
    return ::testing::AssertionFailure() << console.tones().size() << " tones, expected " << count;
  }
  for (const Tone& tone : console.tones()) {
    if (tone.hertz != 2000 || tone.stop_ms - tone.start_ms != 500) {
      return ::testing::AssertionFailure()
             << "tone " << tone.hertz << " Hz from " << tone.start_ms << " to " << tone.stop_ms;
    }
  }
  return ::testing::AssertionSuccess();
}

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

// The rows a terminal draws on a light grey background: the highlighted tag's.
inline std::vector<int> HighlightedRows(const Tmux& tmux) {
  std::vector<int> rows;
  std::vector<std::string> lines = tmux.Lines(true);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find("\x1b[47m") != std::string::npos) rows.push_back(static_cast<int>(i) + 1);
  }
  return rows;
}

}  // namespace zelvane

#endif  // ZELVANE_TESTING_SELECTOR_TESTING_H_
