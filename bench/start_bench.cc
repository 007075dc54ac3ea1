// The built program on a pseudo-terminal, on the 8000-area node, set side by
// side against the reference program (reference/start_reference.cc) on the
// same terminal, each checked for the same bytes on the screen and an areas
// file left as it was:
// - start to the first full list screen, against taking the lock, one read of
//   the areas file and one write of the same screen's bytes;
// - Esc a glance after that screen to the end of the run, against taking the
//   lock, writing, syncing and renaming the file and syncing its folder. The
//   key goes as two Escs, so that the second tells the first from the start
//   of a sequence at once: the lone-Esc wait is in neither side;
// - the peak resident set of the whole run;
// - the start on nodes of 500 to 8000 areas and of 1k to 100k folder entries.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "big_node.h"
#include "measure.h"
#include "pty_child.h"

namespace zelvane {
namespace {

constexpr const char kBinary[] = ZELVANE_BINARY;
constexpr const char kPeakRss[] = ZELVANE_PEAK_RSS;
constexpr const char kReference[] = ZELVANE_START_REFERENCE;
constexpr const char kEscKey[] = "\x1b\x1b";
constexpr int kTimeoutMs = 10000;
// How long an operator looks at the list before the first key, at the least.
constexpr auto kGlance = std::chrono::milliseconds(100);
// The alternate screen, which the list is drawn on.
constexpr const char kListScreen[] = "\x1b[?1049h";

// What the program sends up to its first full screen: everything it sends
// before it waits for a key. Empty when the list never came.
std::string FirstScreen(BigNode& node) {
  PtyChild run;
  if (!run.Start({kBinary}, node.dir())) return "";
  run.ReadUntilQuiet(500);
  std::string shown = run.output();
  run.Send(kEscKey);
  run.ReadToEnd(kTimeoutMs);
  run.Wait();
  return shown.find(kListScreen) == std::string::npos ? "" : shown;
}

// The bytes that, written to the terminal, come out as `shown`: the terminal
// turns each LF into CR LF.
std::string AsWritten(const std::string& shown) {
  std::string bytes;
  for (size_t i = 0; i < shown.size(); ++i) {
    if (!(shown[i] == '\r' && i + 1 < shown.size() && shown[i + 1] == '\n')) bytes += shown[i];
  }
  return bytes;
}

bool ExitedNormally(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

// One run of a side: start to first screen and Esc to end, in milliseconds.
struct Timing {
  double start = 0;
  double esc = 0;
  bool ok = false;
};

Timing TimeRun(BigNode& node, const std::vector<std::string>& argv, const std::string& first,
               bool glance) {
  Timing timing;
  PtyChild run;
  Clock::time_point start = Clock::now();
  if (!run.Start(argv, node.dir()) || !run.ReadUntil(first.size(), kTimeoutMs)) return timing;
  Clock::time_point shown = Clock::now();
  if (glance) std::this_thread::sleep_for(kGlance);
  Clock::time_point pressed = Clock::now();
  run.Send(kEscKey);
  bool ended = run.ReadToEnd(kTimeoutMs);
  Clock::time_point gone = Clock::now();
  timing.ok = ExitedNormally(run.Wait()) && ended &&
              run.output().compare(0, first.size(), first) == 0 &&
              node.node().Get("squish.cfg") == node.areasText();
  timing.start = Milliseconds(shown - start);
  timing.esc = Milliseconds(gone - pressed);
  return timing;
}

// The program and the reference on one node, in turns.
struct Sides {  // NOLINT(readability-identifier-naming)
  std::vector<double> start[2], esc[2];
  std::string problem;
};

Sides TimeSides(BigNode& node, int runs, bool glance) {
  Sides sides;
  const std::string first = FirstScreen(node);
  if (first.empty()) {
    sides.problem = "the program never showed the list";
    return sides;
  }
  const std::vector<std::string> argv[2] = {{kBinary},
                                            {kReference, node.areasOsPath(), AsWritten(first)}};
  // What the node's making and the benchmarks before left to write goes to
  // the disk first: a start that creates and renames a file would wait for
  // the journal to write it, and the measure would be theirs.
  ::sync();
  const char* const names[2] = {"the program", "the reference"};
  for (int round = 0; round < runs; ++round) {
    for (int k = 0; k < 2; ++k) {
      const int side = (k + round) % 2;
      Timing timing = TimeRun(node, argv[side], first, glance);
      if (!timing.ok) {
        sides.problem = names[side] + std::string(
                                          " did not show the same screen, end well and "
                                          "leave the areas file as it was");
        return sides;
      }
      sides.start[side].push_back(timing.start);
      sides.esc[side].push_back(timing.esc);
    }
  }
  return sides;
}

void BM_StartAndEscAgainstReference(benchmark::State& state) {
  BigNode node(false);
  Sides sides;
  for (auto _ : state) sides = TimeSides(node, 3 * kRuns, true);
  if (!sides.problem.empty()) return state.SkipWithError(sides.problem.c_str());
  const double start = Median(sides.start[0]), start_ref = Median(sides.start[1]);
  const double esc = Median(sides.esc[0]), esc_ref = Median(sides.esc[1]);
  state.counters["first_screen_ms"] = start;
  state.counters["reference_ms"] = start_ref;
  state.counters["ratio"] = start / start_ref;
  state.counters["target"] = 3;
  state.counters["esc_ms"] = esc;
  state.counters["esc_reference_ms"] = esc_ref;
  state.counters["esc_ratio"] = esc / esc_ref;
  state.counters["esc_target"] = 2;
  AddTargetLine({"start to first screen, 8000 areas, normal mode",
                 "lock + one read + one screen to the pty", "≤ 3 ×",
                 RatioText(start, start_ref, "ms"), start / start_ref, 3});
  // The program's start also writes its backup and renames it into place
  // (synced before the first change, at Esc): about what the reference's Esc
  // side does to the same file.
  AddTargetLine({"start to first screen, 8000 areas, normal mode",
                 "the reference's start and Esc side together, as if it wrote the backup "
                 "(information)",
                 "—", RatioText(start, start_ref + esc_ref, "ms"), 0, 0});
  AddTargetLine({"Esc to end, no deletion (no lone-Esc wait on either side)",
                 "lock + write + fsync + rename + folder fsync", "≤ 2 ×",
                 RatioText(esc, esc_ref, "ms"), esc / esc_ref, 2});
}
BENCHMARK(BM_StartAndEscAgainstReference)->Iterations(1)->Unit(benchmark::kMillisecond);

// KiB of the whole run of `argv` (Esc after the first `screen` bytes), or -1.
double PeakRssKb(BigNode& node, std::vector<std::string> argv, size_t screen) {
  const std::string out = node.dir() + "/peak_rss.txt";
  argv.insert(argv.begin(), {kPeakRss, out});
  PtyChild run;
  if (!run.Start(argv, node.dir()) || !run.ReadUntil(screen, kTimeoutMs)) return -1;
  run.Send(kEscKey);
  if (!run.ReadToEnd(kTimeoutMs) || !ExitedNormally(run.Wait())) return -1;
  return std::stod(ReadFile(out));
}

void BM_PeakRss(benchmark::State& state) {
  BigNode node(false);
  const std::string first = FirstScreen(node);
  if (first.empty()) return state.SkipWithError("the program never showed the list");
  double program = 0;
  double reference = 0;
  for (auto _ : state) {
    program = PeakRssKb(node, {kBinary}, first.size());
    reference = PeakRssKb(node, {kReference, node.areasOsPath(), AsWritten(first)}, first.size());
    if (program < 0 || reference < 0) state.SkipWithError("a run did not end as it should");
  }
  state.counters["peak_rss_kb"] = program;
  state.counters["target_kb"] = 4096;
  state.counters["reference_rss_kb"] = reference;
  AddTargetLine({"screen run peak RSS, 8000 areas",
                 "— (the reference program: " + Figure(reference) + " KiB)", "≤ 4 MiB",
                 Figure(program) + " KiB", program, 4096});
}
BENCHMARK(BM_PeakRss)->Iterations(1)->Unit(benchmark::kMillisecond);

// The start of both sides on nodes of growing size, and the exponents.
void Grow(benchmark::State& state, const std::vector<NodeShape>& shapes,
          const std::vector<double>& sizes, const char* measure, const char* size) {
  std::vector<double> program, reference;
  std::string text;
  for (auto _ : state) {
    for (size_t i = 0; i < shapes.size(); ++i) {
      BigNode node(shapes[i].entries() > 0, shapes[i]);
      node.PutDeadBases();
      // A start takes milliseconds, and the backup's fsyncs in it vary most.
      Sides sides = TimeSides(node, 3 * kRuns, false);
      if (!sides.problem.empty()) return state.SkipWithError(sides.problem.c_str());
      program.push_back(Median(sides.start[0]));
      reference.push_back(Median(sides.start[1]));
      const std::string at = std::to_string(static_cast<long>(sizes[i]));
      state.counters["start_ms_" + at] = program.back();
      state.counters["reference_ms_" + at] = reference.back();
      text +=
          (i ? ", " : "") + Figure(sizes[i]) + " " + size + ": " + Figure(program.back()) + " ms";
    }
  }
  const double exponent = Exponent(sizes, program);
  const double reference_exponent = Exponent(sizes, reference);
  state.counters["exponent"] = exponent;
  state.counters["reference_exponent"] = reference_exponent;
  char exponents[96];
  std::snprintf(exponents, sizeof exponents, "; exponent %.2f (reference %.2f)", exponent,
                reference_exponent);
  AddTargetLine({measure, "—", "—", text + exponents, 0, 0});
}

void BM_StartGrowthWithAreas(benchmark::State& state) {
  std::vector<NodeShape> shapes;
  std::vector<double> sizes;
  for (int areas : {500, 1000, 2000, 4000, 8000}) {
    shapes.push_back({areas, 0, 0});
    sizes.push_back(areas);
  }
  Grow(state, shapes, sizes, "start to first screen against areas, 500 → 8000", "areas");
}
BENCHMARK(BM_StartGrowthWithAreas)->Iterations(1)->Unit(benchmark::kMillisecond);

// The folder as the purge's growth has it.
void BM_StartGrowthWithEntries(benchmark::State& state) {
  std::vector<double> sizes;
  const std::vector<NodeShape> shapes = EntryGrowthShapes(&sizes);
  Grow(state, shapes, sizes, "start to first screen against folder entries, 1k → 100k (8000 areas)",
       "entries");
}
BENCHMARK(BM_StartGrowthWithEntries)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelvane
