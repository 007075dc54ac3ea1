#include "run/prompt.h"

#include "platform/console.h"
#include "text/upper.h"

namespace zelvane {

void Beep(RunState& run) {
  run.console.StartTone(2000);
  run.console.Wait(500);
  run.console.StopTone();
}

bool AskYesNo(RunState& run) {
  for (;;) {
    uint8_t key = AsciiUpper(run.console.ReadKey());
    if (key == 'Y' || key == 'N') return key == 'Y';
  }
}

}  // namespace zelvane
