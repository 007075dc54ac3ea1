// A run of the built program (or of a script) started by the launcher
// (launcher/launch.cc), which spawns it and times it from a small process.
#ifndef ZELVANE_BENCH_LAUNCHED_H_
#define ZELVANE_BENCH_LAUNCHED_H_

#include <string>
#include <vector>

namespace zelvane {

struct Launched {
  bool ok = false;  // started, every step done, ended
  int status = -1;  // as waitpid gives it
  double rss_kb = 0;
  // Milliseconds from the spawn to the end of each step, then to the end.
  std::vector<double> ms;
  bool ExitedNormally() const;
  double end() const { return ms.empty() ? 0 : ms.back(); }
};

// The launcher with `options` (its steps and their flags), then `--` and
// `program`.
Launched Launch(const std::vector<std::string>& options, const std::vector<std::string>& program);

// Two bytes as the launcher's --send takes them: "1b1b" for two Escs.
constexpr char kTwoEscs[] = "1b1b";

// The python3 that runs a script, not a wrapper that finds one; empty when
// there is none.
const std::string& Python();

}  // namespace zelvane

#endif  // ZELVANE_BENCH_LAUNCHED_H_
