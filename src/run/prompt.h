// The two ways a run talks to the operator outside any screen: a tone and a
// yes/no answer.
#ifndef ZELVANE_RUN_PROMPT_H_
#define ZELVANE_RUN_PROMPT_H_

#include "run/run_state.h"

namespace zelvane {

// 2000 Hz for 500 ms, then silence.
void Beep(RunState& run);
// Reads keys typed from now on until Y or N in either case; true for Y.
// Shows nothing.
bool AskYesNo(RunState& run);

}  // namespace zelvane

#endif  // ZELVANE_RUN_PROMPT_H_
