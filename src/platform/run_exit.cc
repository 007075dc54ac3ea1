/*
 * Turns a runtime error into a thrown RunExit, so control never returns.
 */
#include "platform/run_exit.h"

namespace zelvane {

void RuntimeError(int code, const std::string& where) {
  throw RunExit{code, "Runtime error " + std::to_string(code) + " at " + where + "."};
}

}  // namespace zelvane
