// How a run ends from deep inside: EndRun and unhandled system failures throw
// RunExit, and the run entry point turns it into an exit code. This keeps a
// whole run testable in-process.
#ifndef ZELVANE_PROCESS_RUN_EXIT_H_
#define ZELVANE_PROCESS_RUN_EXIT_H_

#include <string>

#include "process/failure.h"

namespace zelvane {

struct RunExit {
  int code = 0;
  std::string message;  // for standard error; empty for an orderly end
  Failure failure;      // of an orderly end: the failure the run reported last
};

// DOS-style runtime error numbers for failures no caller handles.
enum RuntimeErrorCode {
  kErrorFileNotFound = 2,
  kErrorDiskRead = 100,
  kErrorDiskWrite = 101,
  kErrorNotOpen = 103,
  kErrorConsole = 105,
  // Memory ran out: a DOS program's heap overflow.
  kErrorHeapOverflow = 203,
  // Any other failure that reached the entry point unhandled.
  kErrorUnhandled = 217,
};

// Ends the run with "Runtime error <code> at <where>." and exit code <code>.
[[noreturn]] void RuntimeError(int code, const std::string& where);
// "Runtime error <code> at <where>."
std::string RuntimeErrorText(int code, const std::string& where);

}  // namespace zelvane

#endif  // ZELVANE_PROCESS_RUN_EXIT_H_
