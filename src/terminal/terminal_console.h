// The console on a real terminal. Outside full-screen mode it is a plain
// stream of lines (plain text when the output is not a terminal); in
// full-screen mode it draws the cell model (80x25, or the size the list asks
// for) on the alternate screen, black throughout, sending only the cells that
// changed, in one write per update, or a notice in its place while the window
// is narrower than the model or more than one row shorter (one row short, the
// row above the last, the lower frame line, is left out).
// Text goes out in the locale's character set. Keys come from the terminal in
// raw mode through KeyDecoder. Every way out, signals included, leaves the
// terminal as it was found; Ctrl-Z does so until the program is continued.
#ifndef ZELVANE_TERMINAL_TERMINAL_CONSOLE_H_
#define ZELVANE_TERMINAL_TERMINAL_CONSOLE_H_

#include <termios.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "codec/charset.h"
#include "terminal/cell_screen.h"
#include "terminal/console.h"
#include "terminal/key_decoder.h"
#include "terminal/terminal_signals.h"

namespace zelvane {

struct TerminalOptions {
  int in_fd = 0;
  int out_fd = 1;
  // Treat out_fd as a terminal even when isatty() says no: for benchmarks
  // that measure bytes.
  bool assume_terminal = false;
  // The terminal's character set; null: the locale's.
  const char* codeset = nullptr;
};

class TerminalConsole : public Console {
 public:
  explicit TerminalConsole(const TerminalOptions& options = {});
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  // Everything written to out_fd so far.
  long long bytes_sent() const { return bytes_sent_; }
  const CellScreen& screen() const { return screen_; }

  void GotoXY(int col, int row) override { screen_.GotoXY(col, row); }
  void Write(std::string_view text) override;
  void WriteCharacter(char32_t character) override;
  void EndLine() override;
  void WriteLine(std::string_view text) override;
  void ClearToEndOfRow() override { screen_.ClearToEndOfRow(); }
  void ClearScreen() override { screen_.ClearScreen(); }
  void SetTextColor(uint8_t color) override { screen_.SetTextColor(color); }
  void SetBackground(uint8_t color) override { screen_.SetBackground(color); }
  bool KeyWaiting() override;
  uint8_t ReadKey() override;
  bool WaitForKey(int milliseconds) override;
  long NowMs() override;
  void DiscardPendingInput() override;
  void SetQuestion(bool standing) override;
  void UseFunctionKeys(bool on) override { decoder_.set_function_keys(on); }
  bool HasProgressLine() override { return terminal_out_ && !full_screen_; }
  void ShowProgress(std::string_view text) override;
  void StartTone(int hertz) override;
  void Wait(int milliseconds) override;
  void StopTone() override {}
  void HideCursor() override;
  void ShowCursor() override;
  int ScreenCols() override { return screen_.width(); }
  int ScreenRows() override { return screen_.height(); }
  void SetScreenSize(int cols, int rows) override;
  void WindowSize(int* cols, int* rows) override;
  void ReportResizes(bool on) override { report_resizes_ = on; }
  std::string PrepareFullScreen() override;
  void BeginFullScreen() override;
  void EndFullScreen() override;

 private:
  enum class Input { kBytes, kTimeout, kEnd, kOther };
  // A sequence in out_ that changes such a state once it has been written.
  struct StateChange {
    size_t start;
    size_t end;
    Undo what;
    bool on;
  };

  void Update();
  void ServiceSignals();
  void Suspend();
  void Reenter();
  void RepeatPrompt();
  // What is sent for one cell of the screen.
  void AppendCell(const Cell& cell);
  void LeaveTerminal();
  void DrawChanges();
  void DrawNotice();
  bool TooSmall() const;
  int LeastRows() const { return screen_.height() - 1; }
  Cell& Shown(int col, int row);
  bool NextKey(uint8_t* key);
  bool Accepts(uint8_t* key);
  void ClearTerminal();
  int WindowRow(int row) const;
  bool FillGap(int col, int row, int window_row);
  void MoveTo(int col, int row);
  void SetColors(uint8_t fg, uint8_t bg);
  void SyncCursorVisibility();
  void SendCursorVisibility(bool hide);
  void EnterAltScreen();
  void LeaveAltScreen();
  void AppendState(const char* sequence, Undo what, bool on);
  void Flush();
  bool WriteOut(size_t from, size_t to);
  Input ReadInput(int timeout_ms);
  void ReadWindowSize();
  // Takes the progress line off the row, before anything else is written.
  void EraseProgress();
  void EnterRawMode();

  TerminalOptions options_;
  bool terminal_out_;  // escape sequences may be sent
  bool raw_mode_ = false;
  int raw_error_ = 0;  // why raw mode could not be entered
  bool owns_signals_ = false;
  const char* line_end_;
  struct termios saved_termios_ {};
  struct termios raw_termios_ {};
  CellEncoding encoding_;
  KeyDecoder decoder_;
  CellScreen screen_;
  std::string out_;
  std::vector<StateChange> changes_;
  long long bytes_sent_ = 0;
  int held_key_ = -1;          // decoded, accepted, not yet read
  bool mid_extended_ = false;  // the last key read was the 0 of an extended key
  bool question_ = false;      // a yes/no question waits for its answer
  bool awaiting_key_ = false;  // ReadKey waits
  bool report_resizes_ = false;
  bool resize_pending_ = false;  // a resize to deliver as a key

  // What the terminal shows and how it is set, as out_ leaves it.
  std::vector<Cell> shown_;  // row by row, as many as the screen has
  bool shown_valid_ = false;
  bool full_screen_ = false;
  bool progress_shown_ = false;
  // The next Write leaves its bytes for the line end to send with its own.
  bool line_follows_ = false;
  bool alt_shown_ = false;
  bool notice_shown_ = false;
  bool cursor_hidden_ = false;
  bool default_colors_ = true;  // the terminal's own colours, not fg_ on bg_
  uint8_t fg_ = kLightGrey;
  uint8_t bg_ = kBlack;
  int cursor_col_ = 0;  // 0: unknown
  int cursor_row_ = 0;
  int window_cols_ = kScreenCols;
  int window_rows_ = kScreenRows;
};

}  // namespace zelvane

#endif  // ZELVANE_TERMINAL_TERMINAL_CONSOLE_H_
