// The two ways a run talks to the operator outside any screen: a tone and a
// yes/no answer.
#ifndef ZELVANE_RUN_PROMPT_H_
#define ZELVANE_RUN_PROMPT_H_

#include <functional>

#include "run/run_state.h"

namespace zelvane {

// 2000 Hz for 500 ms, then silence.
void Beep(RunState& run);
// Drops the keys typed so far, immediately before `draw` shows the question,
// then reads keys until Y or N in either case; true for Y.
bool AskYesNo(RunState& run, const std::function<void()>& draw);

}  // namespace zelvane

#endif  // ZELVANE_RUN_PROMPT_H_
