/*
 * Tests descriptors for a terminal; ignores SIGXFSZ so oversized writes fail with EFBIG.
 */
#include "platform/process.h"

#include <signal.h>
#include <unistd.h>

namespace zelvane {

bool IsTerminal(int fd) { return isatty(fd) != 0; }

void IgnoreFileSizeSignal() { signal(SIGXFSZ, SIG_IGN); }

}  // namespace zelvane
