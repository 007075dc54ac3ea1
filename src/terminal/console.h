// The text console the whole program writes to and reads keys from: a
// DOS-style screen of 80x25, or of the window's size where the list screen
// asks for it. Two back ends: TerminalConsole, and ScriptedConsole in the test support.
#ifndef ZELVANE_TERMINAL_CONSOLE_H_
#define ZELVANE_TERMINAL_CONSOLE_H_

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "codec/cp866.h"

namespace zelvane {

constexpr int kScreenCols = 80;
constexpr int kScreenRows = 25;

// DOS text palette numbers used by the program.
enum Color : uint8_t {
  kBlack = 0,
  kGreen = 2,
  kRed = 4,
  kBrown = 6,
  kLightGrey = 7,
  kLightGreen = 10,
  kLightRed = 12,
  kYellow = 14,
  kWhite = 15,
};

// Scan codes of the extended keys, delivered as 0 followed by the code.
enum ScanCode : uint8_t {
  kScanCtrlAt = 3,  // Ctrl-@ (a NUL from the terminal)
  kScanF5 = 63,
  kScanF6 = 64,
  kScanF7 = 65,
  kScanF8 = 66,
  kScanHome = 71,
  kScanUp = 72,
  kScanPgUp = 73,
  kScanLeft = 75,
  kScanRight = 77,
  kScanEnd = 79,
  kScanDown = 80,
  kScanPgDn = 81,
  kScanIns = 82,
  kScanDel = 83,
  kScanCtrlEnd = 117,
  kScanCtrlHome = 119,
  // No key of the PC's: the window changed its size (see ReportResizes).
  kScanResize = 254,
};
// Every scan code above: a console delivers no other after an extended 0, and
// the key decoder's fuzz target takes no other.
constexpr ScanCode kScanCodes[] = {kScanCtrlAt,  kScanF5,      kScanF6,   kScanF7,   kScanF8,
                                   kScanHome,    kScanUp,      kScanPgUp, kScanLeft, kScanRight,
                                   kScanEnd,     kScanDown,    kScanPgDn, kScanIns,  kScanDel,
                                   kScanCtrlEnd, kScanCtrlHome};

constexpr uint8_t kEsc = 27;

// The steps of setting a terminal up for the list, and the refusal of one
// of them for the system's reason `error`.
enum class ScreenSetUp { kRawMode, kAltScreen };
inline std::string SetUpRefusal(ScreenSetUp step, int error) {
  const std::string reason = error == 0 ? "" : std::string(": ") + std::strerror(error);
  if (step == ScreenSetUp::kRawMode) return "cannot set the terminal to raw mode" + reason;
  return "cannot switch the terminal to its alternate screen" + reason;
}

class Console {
 public:
  virtual ~Console() = default;

  // Cursor position, 1-based column and row.
  virtual void GotoXY(int col, int row) = 0;
  // Writes code page 866 bytes at the cursor; column 80 wraps, the last row scrolls.
  virtual void Write(std::string_view text) = 0;
  // One cell that shows a character code page 866 lacks (a Mark of the
  // files' set); where the terminal's set lacks it too, '?'.
  virtual void WriteCharacter(char32_t /*character*/) { Write("?"); }
  virtual void EndLine() = 0;
  virtual void ClearToEndOfRow() = 0;
  // Clears in the current background; the cursor goes to column 1, row 1.
  virtual void ClearScreen() = 0;
  virtual void SetTextColor(uint8_t color) = 0;
  virtual void SetBackground(uint8_t color) = 0;

  virtual bool KeyWaiting() = 0;
  // One key value; an extended key gives 0, then its scan code on the next read.
  // A console that cannot deliver a key ends the run with a runtime error.
  virtual uint8_t ReadKey() = 0;
  // Waits until a key is waiting or the time is up; true for a key.
  virtual bool WaitForKey(int milliseconds) = 0;
  // Milliseconds on a clock that never goes back; tones and waits move it too.
  virtual long NowMs() = 0;
  // Drops every key typed so far, whether read from the device or not yet:
  // a question drawn now is answered only by a key typed after it. A console
  // that is typed nothing has nothing to drop.
  virtual void DiscardPendingInput() {}
  // A yes/no question stands (true) or has its answer (false). A console
  // that cannot show the question meanwhile says so, and takes Esc for no.
  virtual void SetQuestion(bool /*standing*/) {}
  // Whether F5 to F8 reach the program as keys (the bulk-mark keys); off,
  // a terminal swallows them as it always did.
  virtual void UseFunctionKeys(bool /*on*/) {}

  // The screen's size in cells: 80x25 until SetScreenSize gives another.
  virtual int ScreenCols() { return kScreenCols; }
  virtual int ScreenRows() { return kScreenRows; }
  // A new size for the screen, cleared, the cursor at the top left. A
  // console without a screen of its own keeps 80x25.
  virtual void SetScreenSize(int /*cols*/, int /*rows*/) {}
  // The window's size in cells as the terminal says; 80x25 where none does.
  virtual void WindowSize(int* cols, int* rows) {
    *cols = kScreenCols;
    *rows = kScreenRows;
  }
  // While on, each change of the window's size arrives as a key: 0, then
  // kScanResize.
  virtual void ReportResizes(bool /*on*/) {}

  // A progress line: the text shown on the cursor's row in place of what it
  // held, rewritten by the next call, and erased again (the cursor back at the
  // row's first column) before anything else is written, so that what stays
  // on the screen and in the scrollback is only what was written. Only a
  // console that shows a screen has one: output to a pipe or a file never
  // gets it, nor does the list screen.
  virtual bool HasProgressLine() = 0;
  virtual void ShowProgress(std::string_view text) = 0;

  virtual void StartTone(int hertz) = 0;
  virtual void Wait(int milliseconds) = 0;
  virtual void StopTone() = 0;

  virtual void HideCursor() = 0;
  virtual void ShowCursor() = 0;

  // Sets the console up for the list to come, before the run reads or
  // changes anything: on a terminal, keys one by one and the alternate screen
  // tried. Why the terminal refused; empty when it is ready.
  virtual std::string PrepareFullScreen() { return ""; }
  // The list screen runs between these two; a terminal shows it on its
  // alternate screen, the cell model simply carries on.
  virtual void BeginFullScreen() = 0;
  virtual void EndFullScreen() = 0;

  // A text and its line end; a terminal gets both in one write.
  virtual void WriteLine(std::string_view text) {
    Write(text);
    EndLine();
  }
};

}  // namespace zelvane

#endif  // ZELVANE_TERMINAL_CONSOLE_H_
