// Why a command's run stopped, told as a script wants it: the file, what
// could not be done with it, and the system's reason when it gave one.
#ifndef ZELVANE_COMMANDS_FAILURE_H_
#define ZELVANE_COMMANDS_FAILURE_H_

#include <string>

#include "run/run_state.h"

namespace zelvane {

// From what the run recorded when it stopped (its settings are gone by then):
// the fatal code reported last, else the result of the last control-file read.
std::string FailureText(const RunState& run);

}  // namespace zelvane

#endif  // ZELVANE_COMMANDS_FAILURE_H_
