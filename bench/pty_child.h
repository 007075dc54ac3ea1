// A program run on a pseudo-terminal of 80x25, as an operator's terminal runs
// it: the benchmarks time the built binary from its start to what it sends.
#ifndef ZELVANE_BENCH_PTY_CHILD_H_
#define ZELVANE_BENCH_PTY_CHILD_H_

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "measure.h"

namespace zelvane {

class PtyChild {
 public:
  PtyChild() = default;
  PtyChild(const PtyChild&) = delete;
  PtyChild& operator=(const PtyChild&) = delete;
  // Kills a child still running.
  ~PtyChild();

  // Runs argv[0] (a path) in `dir` with the terminal as its standard input,
  // output and error, and as its controlling terminal.
  bool Start(const std::vector<std::string>& argv, const std::string& dir);
  // Reads until `count` bytes have come in all; false when the output ended
  // or `timeout_ms` passed first.
  bool ReadUntil(size_t count, int timeout_ms);
  // Reads until nothing came for `quiet_ms`.
  void ReadUntilQuiet(int quiet_ms);
  // Reads until the program let go of the terminal; false on a timeout.
  bool ReadToEnd(int timeout_ms);
  bool Send(std::string_view bytes);
  // Waits for the program's end; its exit status as waitpid gives it.
  int Wait();

  const std::string& output() const { return output_; }

 private:
  // One read of what is there within `timeout_ms`; false at the end.
  bool ReadSome(int timeout_ms);

  int master_ = -1;
  pid_t pid_ = -1;
  bool ended_ = false;
  std::string output_;
};

}  // namespace zelvane

#endif  // ZELVANE_BENCH_PTY_CHILD_H_
