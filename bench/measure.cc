/*
 * Turns raw timings into the figures of the report and keeps the report's table. Benchmarks reduce
 * their runs with Median or Exponent, word them with Figure and RatioText, and hand the outcome to
 * AddTargetLine, which collects it in one list for the whole process. PrintTargetLines and
 * WriteResults both render that list through Table, so they belong after the benchmarks have run.
 */
#include "measure.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace zelvane {
namespace {

// How the figures below the header are measured; the README quotes the file.
constexpr const char kHeader[] = R"(# Benchmark results

Written by `make bench` (bench/), one run, every comparison side by side in
that run: the sides of a comparison take turns, round after round, each on a
folder with the dead bases put back, each checked for the same result (every
dead base's files gone, every live file kept; the areas file as it was where
nothing is to change), and each figure is the median of its rounds.

- The big node: 8000 areas with long absolute paths, 20,000 live files and
  4,000 dead bases of six files each (44,000 folder entries), on the disk's
  file system; `zelvane.ctl` has no `Log` and no `PurgeMinAge`.
- "Spawned" rows run the built program (`build-bench/zelvane`, Release) as
  a user or cron starts it: `posix_spawn` from a small launcher
  (bench/launcher/launch.cc), which times it and takes its peak resident set
  from `wait4`, on a pseudo-terminal of 80x25 for the screen runs. It waits
  for output and for the end without sleeping: on a virtual machine a
  processor asleep in `poll` takes milliseconds to wake, which would be in
  every start (about 8 ms here, both sides alike). The
  screen's purge is `zelvane P`: the first screen, Esc, then the time from
  the moment "Purge mode activated" reaches the terminal to the program's
  end. `--erase-dead --min-age 0` is the whole process, start to exit, its
  output to /dev/null.
- The sysop's scripts are bench/sysop/find-awk-rm.sh (`find | awk | xargs
  rm`) and bench/sysop/purge-once.py (one-shot Python), each the whole
  process by the same launcher. Both judge by the purge's rule (a base is
  live while the path field of some line holds it, letter case aside) but
  read the areas file only once, where the program judges each entry against
  the areas file as it stands at that moment.
- The stat floor (bench/floors.cc) is what a purge cannot go below, in the
  benchmark's own process: one listing, per entry judged one `fstatat` and
  one `stat` of the areas file, and the six unlinks of each dead base; the
  erase floor is the listing and the unlinks alone.
- The start is measured to the first full list screen against
  bench/reference/start_reference.cc (the lock, one read of the areas file,
  one write of the same screen's bytes), both spawned alike.
- The million-entry rows put the node on tmpfs (/dev/shm): 8000 areas,
  47,998 live files and 158,667 dead bases; the growth of the peak resident
  set is taken against the same shape at 100,000 entries.
- Rows without "spawned" run the purge in-process on the scripted console,
  or fork the program from the benchmark process; they stay as extra rows.
- The figures move with the machine's load (other builds running beside the
  benchmark make the floors and the scripts slower too): compare rows of one
  run, not figures of two.
)";

// Made at the first call, so a line can be added whatever the order in which static objects are
// set up.
std::vector<TargetLine>& Lines() {
  static std::vector<TargetLine> lines;
  return lines;
}

}  // namespace

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double Milliseconds(Clock::duration d) { return 1000 * Seconds(d); }

// Sorts its own copy. An even count gives the upper of the two middle values, not their mean: 1,
// 2, 3, 4 gives 3. An empty list gives 0.
double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Sizes and times must be above zero for the logarithms, and a surplus in the longer list is
// ignored. Sizes 1000 and 10000 with times 2 and 20 give 1; with times 2 and 200 they give 2.
double Exponent(const std::vector<double>& sizes, const std::vector<double>& times) {
  const size_t n = std::min(sizes.size(), times.size());
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (size_t i = 0; i < n; ++i) {
    const double x = std::log(sizes[i]);
    const double y = std::log(times[i]);
    sx += x;
    sy += y;
    sxx += x * x;
    sxy += x * y;
  }
  // Zero when the sizes are all the same, where no slope exists; the result is then 0, as it is
  // for fewer than two points.
  const double spread = n * sxx - sx * sx;
  return n < 2 || spread == 0 ? 0 : (n * sxy - sx * sy) / spread;
}

std::string Figure(double value) {
  char text[32];
  if (std::fabs(value) >= 100 || value == std::floor(value)) {
    long long whole = std::llround(value);
    std::string digits = std::to_string(whole < 0 ? -whole : whole);
    // Works from the right, so that a comma put in does not shift the places still to come:
    // 1234567 becomes 1234,567 and then 1,234,567. The sign is off by now, or it would count as a
    // digit.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(at, ",");
    return (whole < 0 ? "-" : "") + digits;
  }
  // 12.34 gives "12.3" and 1.234 gives "1.23".
  std::snprintf(text, sizeof text, std::fabs(value) >= 10 ? "%.1f" : "%.2f", value);
  return text;
}

std::string RatioText(double program, double reference, const char* unit) {
  char ratio[32];
  // A reference of 0 shows as a ratio of 0.00 instead of a division by zero.
  std::snprintf(ratio, sizeof ratio, "%.2f", reference > 0 ? program / reference : 0);
  return std::string(ratio) + " × (" + Figure(program) + " " + unit + " against " +
         Figure(reference) + " " + unit + ")";
}

void AddTargetLine(const TargetLine& line) {
  // A benchmark run again says its line again: the last one stands.
  for (TargetLine& old : Lines()) {
    // Measure and reference together are the key. The new line takes the old one's place, so the
    // table keeps the order in which the lines first came.
    if (old.measure == line.measure && old.reference == line.reference) {
      old = line;
      return;
    }
  }
  Lines().push_back(line);
}

namespace {

std::string Table() {
  std::string table = "| measure | reference | target | measured | met |\n|---|---|---|---|---|\n";
  for (const TargetLine& line : Lines()) {
    // A value equal to its limit meets it: 2 against a limit of 2 is "yes". Without a limit the
    // cell stays empty.
    const char* met = line.limit <= 0 ? "" : line.value <= line.limit ? "yes" : "no";
    table += "| " + line.measure + " | " + line.reference + " | " + line.target + " | " +
             line.measured + " | " + met + " |\n";
  }
  return table;
}

// The machine the figures come from.
std::string Machine() {
  // Zeroed, so that a failed uname leaves empty names to print.
  struct utsname name {};
  ::uname(&name);
  char text[256];
  std::snprintf(text, sizeof text, "Machine: %s %s, %ld processors.\n", name.sysname, name.release,
                ::sysconf(_SC_NPROCESSORS_ONLN));
  return text;
}

}  // namespace

void PrintTargetLines() {
  std::printf("\n%s", Table().c_str());
  // Flushed so that the table comes out ahead of anything written to stderr later.
  std::fflush(stdout);
}

bool WriteResults(const std::string& path) {
  // Opening with "w" empties the file at once, so a write that fails afterwards does not keep the
  // earlier results.
  FILE* out = std::fopen(path.c_str(), "w");
  if (out == nullptr) return false;
  const std::string text = std::string(kHeader) + "\n" + Machine() + "\n" + Table();
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  // fclose stands first so that it runs after a short write too; its own result counts because
  // buffered text may reach the disk only then.
  return std::fclose(out) == 0 && written;
}

}  // namespace zelvane
