/*
 * Formats the runtime error text and throws it in a RunExit whose failure stays empty.
 */
#include "process/run_exit.h"

namespace zelvane {

void RuntimeError(int code, const std::string& where) {
  throw RunExit{code, RuntimeErrorText(code, where), {}};
}

std::string RuntimeErrorText(int code, const std::string& where) {
  return "Runtime error " + std::to_string(code) + " at " + where + ".";
}

}  // namespace zelvane
