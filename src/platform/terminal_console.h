// The console on a real terminal. Outside full-screen mode it is a plain
// stream of lines (plain text when the output is not a terminal); in
// full-screen mode it draws the 80x25 cell model on the alternate screen,
// sending only the cells that changed, in one write per update. Keys come
// from the terminal in raw mode through KeyDecoder. Every way out, signals
// included, leaves the terminal as it was found.
#ifndef ZELVANE_PLATFORM_TERMINAL_CONSOLE_H_
#define ZELVANE_PLATFORM_TERMINAL_CONSOLE_H_

#include <termios.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/cell_screen.h"
#include "platform/console.h"
#include "platform/key_decoder.h"

namespace zelvane {

struct TerminalOptions {
  int in_fd = 0;
  int out_fd = 1;
  // Treat out_fd as a terminal even when isatty() says no: for benchmarks
  // that measure bytes.
  bool assume_terminal = false;
  bool assume_utf8 = false;
};

class TerminalConsole : public Console {
 public:
  explicit TerminalConsole(TerminalOptions options = {});
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  // Everything written to out_fd so far.
  long long bytes_sent() const { return bytes_sent_; }
  const CellScreen& screen() const { return screen_; }

  void GotoXY(int col, int row) override { screen_.GotoXY(col, row); }
  void Write(std::string_view text) override;
  void EndLine() override;
  void ClearToEndOfRow() override { screen_.ClearToEndOfRow(); }
  void ClearScreen() override { screen_.ClearScreen(); }
  void SetTextColor(uint8_t color) override { screen_.SetTextColor(color); }
  void SetBackground(uint8_t color) override { screen_.SetBackground(color); }
  bool KeyWaiting() override;
  uint8_t ReadKey() override;
  bool WaitForKey(int milliseconds) override;
  long NowMs() override;
  void StartTone(int hertz) override;
  void Wait(int milliseconds) override;
  void StopTone() override {}
  void HideCursor() override;
  void ShowCursor() override;
  void BeginFullScreen() override;
  void EndFullScreen() override;

 private:
  using Cells = std::array<std::array<Cell, kScreenCols>, kScreenRows>;
  enum class Input { kBytes, kTimeout, kEnd, kOther };

  void Update();
  void DrawChanges();
  void ClearTerminal();
  bool FillGap(int col, int row);
  void MoveTo(int col, int row);
  void SetColors(uint8_t fg, uint8_t bg);
  void SyncCursorVisibility();
  void Flush();
  Input ReadInput(int timeout_ms);
  void ReadWindowSize();
  void EnterRawMode();
  void ClaimSignals(bool restore_termios);
  void ReleaseSignals();

  TerminalOptions options_;
  bool terminal_out_;  // escape sequences may be sent
  bool raw_mode_ = false;
  bool owns_signals_ = false;
  bool utf8_;
  const char* line_end_;
  struct termios saved_termios_ {};
  KeyDecoder decoder_;
  CellScreen screen_;
  std::string out_;
  long long bytes_sent_ = 0;

  // What the terminal shows and how it is set.
  Cells shown_;
  bool shown_valid_ = false;
  bool full_screen_ = false;
  bool cursor_hidden_ = false;
  uint8_t fg_ = kLightGrey;
  uint8_t bg_ = kBlack;
  int cursor_col_ = 0;  // 0: unknown
  int cursor_row_ = 0;
  int window_cols_ = kScreenCols;
  int window_rows_ = kScreenRows;
};

}  // namespace zelvane

#endif  // ZELVANE_PLATFORM_TERMINAL_CONSOLE_H_
