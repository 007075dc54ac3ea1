// The console of a command run from a script: no terminal behind it. It shows
// nothing, never has a key waiting, and answers a wait for a key at once with
// N, so that no question or pause can hold a command up.
#ifndef ZELVANE_COMMANDS_QUIET_CONSOLE_H_
#define ZELVANE_COMMANDS_QUIET_CONSOLE_H_

#include "terminal/console.h"

namespace zelvane {

class QuietConsole : public Console {
 public:
  void GotoXY(int /*col*/, int /*row*/) override {}
  void Write(std::string_view /*text*/) override {}
  void EndLine() override {}
  void ClearToEndOfRow() override {}
  void ClearScreen() override {}
  void SetTextColor(uint8_t /*color*/) override {}
  void SetBackground(uint8_t /*color*/) override {}
  bool KeyWaiting() override { return false; }
  uint8_t ReadKey() override { return 'N'; }
  bool WaitForKey(int /*milliseconds*/) override { return false; }
  long NowMs() override { return 0; }
  bool HasProgressLine() override { return false; }
  void ShowProgress(std::string_view /*text*/) override {}
  void StartTone(int /*hertz*/) override {}
  void Wait(int /*milliseconds*/) override {}
  void StopTone() override {}
  void HideCursor() override {}
  void ShowCursor() override {}
  void BeginFullScreen() override {}
  void EndFullScreen() override {}
};

}  // namespace zelvane

#endif  // ZELVANE_COMMANDS_QUIET_CONSOLE_H_
