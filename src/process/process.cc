/*
 * Thin wrappers over system calls.
 */
#include "process/process.h"

#include <signal.h>
#include <unistd.h>

namespace zelvane {

bool IsTerminal(int fd) { return isatty(fd) != 0; }

// Applies to the whole process, and an ignored signal stays ignored across exec.
void IgnoreFileSizeSignal() { signal(SIGXFSZ, SIG_IGN); }

long ProcessId() { return static_cast<long>(getpid()); }

}  // namespace zelvane
