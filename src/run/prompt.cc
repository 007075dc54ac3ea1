#include "run/prompt.h"

#include <functional>

#include "terminal/console.h"
#include "text/upper.h"

namespace zelvane {

void Beep(RunState& run) {
  run.console.StartTone(2000);
  run.console.Wait(500);
  run.console.StopTone();
}

// A key typed before the question was drawn (a tag typed in capitals, a y
// held down) never answers it; one typed once it is up, however soon, does.
bool AskYesNo(RunState& run, const std::function<void()>& draw) {
  Console& console = run.console;
  console.DiscardPendingInput();
  console.SetQuestion(true);
  draw();
  for (;;) {
    uint8_t key = AsciiUpper(console.ReadKey());
    if (key == 'Y' || key == 'N') {
      console.SetQuestion(false);
      return key == 'Y';
    }
  }
}

}  // namespace zelvane
