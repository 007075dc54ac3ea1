// The process's standing with the system, settled at the start of the program.
#ifndef ZELVANE_PROCESS_PROCESS_H_
#define ZELVANE_PROCESS_PROCESS_H_

namespace zelvane {

// Whether the descriptor (0 standard input, 1 standard output) is a terminal.
bool IsTerminal(int fd);
// Under a file-size limit (ulimit -f) a write past it then fails with EFBIG,
// reported as any write error, instead of killing the process in mid-write.
void IgnoreFileSizeSignal();
// This process's id.
long ProcessId();

}  // namespace zelvane

#endif  // ZELVANE_PROCESS_PROCESS_H_
