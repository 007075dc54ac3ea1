// The built program as a user or cron starts it: spawned by the launcher
// (launcher/launch.cc), a small process, and timed there. Side by side in
// one run, in an order that turns from round to round, each side on a folder
// with the dead bases put back and checked for the same result (the dead
// bases gone, every live file kept):
// - the screen's purge on a pseudo-terminal, from "Purge mode activated" to
//   the program's end (the list shown, then one Esc: a second would stop the
//   purge, and the lone-Esc wait comes before what is timed);
// - `--erase-dead --min-age 0`, the whole process;
// - the sysop's two scripts, `find | awk | rm` (sysop/find-awk-rm.sh) and a
//   one-shot Python script (sysop/purge-once.py), the whole process each;
// - the stat floor and the erase floor (floors.h), in-process.
// Then the start to the first screen against the reference program, both
// spawned on a pseudo-terminal, with the peak resident set of the screen
// run; and `--erase-dead` on a million entries on tmpfs, with its peak
// resident set's growth from 100,000 entries.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "big_node.h"
#include "floors.h"
#include "launched.h"
#include "measure.h"
#include "pty_child.h"
#include "testing/fixture.h"

namespace zelvane {
namespace {

constexpr const char kBinary[] = ZELVANE_BINARY;
constexpr const char kReference[] = ZELVANE_START_REFERENCE;
const std::string kSysop = std::string(ZELVANE_SOURCE_DIR) + "/bench/sysop/";
constexpr const char kActivated[] = "Purge mode activated";
constexpr int kTimeoutMs = 60000;

// What the program sends up to its first full screen when run as `argv`,
// everything it sends before it waits for a key; the run then gets Esc and
// ends. Empty when the list never came.
std::string FirstScreen(const std::vector<std::string>& argv, const std::string& dir) {
  PtyChild run;
  if (!run.Start(argv, dir)) return "";
  run.ReadUntilQuiet(500);
  std::string shown = run.output();
  run.Send("\x1b\x1b");
  run.ReadToEnd(kTimeoutMs);
  run.Wait();
  return shown.find("\x1b[?1049h") == std::string::npos ? "" : shown;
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

std::string Finished(int bases) {
  return "Purge mode finished. Found&killed " + std::to_string(bases) + " dead area's files";
}

// One side: its name, and a run that gives its time in seconds, or a
// negative time when it failed.
struct Side {
  const char* name;
  std::function<double()> run;
};

// The sides on one node, round after round; the median of each.
class SpawnedSides {
 public:
  SpawnedSides(BigNode& node, std::vector<Side> sides) : node_(node), sides_(std::move(sides)) {
    times_.resize(sides_.size());
  }

  // Empty, or what went wrong.
  std::string Rounds(int rounds) {
    for (int round = 0; round < rounds; ++round) {
      for (size_t k = 0; k < sides_.size(); ++k) {
        const size_t side = (k + static_cast<size_t>(round)) % sides_.size();
        node_.PutDeadBases();
        // What the putting back left to write goes to the disk first.
        ::sync();
        const double seconds = sides_[side].run();
        std::string problem = node_.EchoFolderProblem();
        if (seconds < 0) problem = "did not end well";
        if (!problem.empty()) return sides_[side].name + (": " + problem);
        times_[side].push_back(seconds);
      }
    }
    return "";
  }
  double Median(size_t side) const { return ::zelvane::Median(times_[side]); }

 private:
  BigNode& node_;
  std::vector<Side> sides_;
  std::vector<std::vector<double>> times_;
};

// The screen's purge, `--erase-dead`, the two scripts and the floors, by
// their index in the sides.
enum { kScreen, kEraseDead, kFindAwk, kPythonScript, kStatFloor, kEraseFloor, kSideCount };

void BM_SpawnedPurgeAgainstScripts(benchmark::State& state) {
  BigNode node(true);
  const int bases = node.shape().deadBases;
  const std::string first = FirstScreen({kBinary, "P"}, node.dir());
  if (first.empty()) return state.SkipWithError("the program never showed the list");
  if (Python().empty()) return state.SkipWithError("no python3 to run the script");
  const std::vector<std::string> stems = node.LiveStems();
  const std::unordered_set<std::string> live(stems.begin(), stems.end());
  const std::vector<std::string> dead = node.DeadFiles();
  const std::string transcript = node.dir() + "/transcript.txt";
  const std::string areas = node.areasOsPath();
  const std::string echo = node.echoPath();
  auto whole = [&](const std::vector<std::string>& program) {
    Launched run = Launch({"--dir", node.dir()}, program);
    return run.ok && run.ExitedNormally() ? run.end() / 1000 : -1;
  };
  std::vector<Side> sides = {
      {"the screen's purge",
       [&] {
         Launched run = Launch({"--pty", "--dir", node.dir(), "--transcript", transcript, "--bytes",
                                std::to_string(first.size()), "--send", "1b", "--text", kActivated},
                               {kBinary, "P"});
         const bool said = ReadFile(transcript).find(Finished(bases)) != std::string::npos;
         if (!run.ok || !run.ExitedNormally() || !said || run.ms.size() != 4) return -1.0;
         return (run.ms[3] - run.ms[2]) / 1000;
       }},
      {"--erase-dead",
       [&] {
         return whole({kBinary, "--erase-dead", "--min-age", "0"});
       }},
      {"find | awk | rm",
       [&] {
         return whole({"/bin/sh", kSysop + "find-awk-rm.sh", echo, areas});
       }},
      {"the Python script",
       [&] {
         return whole({Python(), kSysop + "purge-once.py", echo, areas});
       }},
      {"the stat floor",
       [&] {
         Clock::time_point start = Clock::now();
         const bool counted = StatFloor(echo, areas, live) == bases;
         return counted ? Seconds(Clock::now() - start) : -1;
       }},
      {"the erase floor",
       [&] {
         Clock::time_point start = Clock::now();
         const bool counted = EraseFloor(echo, dead) == 6 * bases;
         return counted ? Seconds(Clock::now() - start) : -1;
       }},
  };
  SpawnedSides measured(node, sides);
  for (auto _ : state) {
    const std::string problem = measured.Rounds(kRuns);
    if (!problem.empty()) return state.SkipWithError(problem.c_str());
  }
  std::vector<double> ms(kSideCount);
  for (size_t side = 0; side < kSideCount; ++side) ms[side] = 1000 * measured.Median(side);
  const char* names[kSideCount] = {"screen_ms", "erase_dead_ms", "find_awk_rm_ms",
                                   "python_ms", "stat_floor_ms", "erase_floor_ms"};
  for (size_t side = 0; side < kSideCount; ++side) state.counters[names[side]] = ms[side];
  const std::string screen = "screen purge on a pty, spawned, \"Purge mode activated\" to the end";
  const std::string erase = "`--erase-dead --min-age 0`, spawned, whole process";
  AddTargetLine({screen, "stat floor", "≤ 1.15 ×", RatioText(ms[kScreen], ms[kStatFloor], "ms"),
                 ms[kScreen] / ms[kStatFloor], 1.15});
  AddTargetLine({erase, "stat floor", "≤ 1.15 ×", RatioText(ms[kEraseDead], ms[kStatFloor], "ms"),
                 ms[kEraseDead] / ms[kStatFloor], 1.15});
  for (size_t side : {kScreen, kEraseDead}) {
    const std::string& measure = side == kScreen ? screen : erase;
    AddTargetLine({measure, "`find \\| awk \\| rm` (bench/sysop/find-awk-rm.sh)", "< 1.0 ×",
                   RatioText(ms[side], ms[kFindAwk], "ms"), ms[side] / ms[kFindAwk], 0.9999});
    AddTargetLine({measure, "one-shot Python script (bench/sysop/purge-once.py)", "< 1.0 ×",
                   RatioText(ms[side], ms[kPythonScript], "ms"), ms[side] / ms[kPythonScript],
                   0.9999});
    AddTargetLine({measure, "erase floor (information)", "—",
                   RatioText(ms[side], ms[kEraseFloor], "ms"), 0, 0});
  }
  AddTargetLine({"`find \\| awk \\| rm` and the Python script, spawned, whole process",
                 "stat floor (information)", "—",
                 RatioText(ms[kFindAwk], ms[kStatFloor], "ms") + "; " +
                     RatioText(ms[kPythonScript], ms[kStatFloor], "ms"),
                 0, 0});
}
BENCHMARK(BM_SpawnedPurgeAgainstScripts)->Iterations(1)->Unit(benchmark::kSecond);

void BM_SpawnedStartAgainstReference(benchmark::State& state) {
  BigNode node(false);
  const std::string first = FirstScreen({kBinary}, node.dir());
  if (first.empty()) return state.SkipWithError("the program never showed the list");
  const std::string transcript = node.dir() + "/transcript.txt";
  const std::vector<std::string> programs[2] = {{kBinary},
                                                {kReference, node.areasOsPath(), AsWritten(first)}};
  std::vector<double> start[2];
  double rss_kb = 0;
  ::sync();
  for (auto _ : state) {
    for (int round = 0; round < 3 * kRuns; ++round) {
      for (int k = 0; k < 2; ++k) {
        const int side = (k + round) % 2;
        Launched run = Launch({"--pty", "--dir", node.dir(), "--transcript", transcript, "--bytes",
                               std::to_string(first.size()), "--send", kTwoEscs},
                              programs[side]);
        const bool same = ReadFile(transcript).compare(0, first.size(), first) == 0 &&
                          node.node().Get("squish.cfg") == node.areasText();
        if (!run.ok || !run.ExitedNormally() || !same || run.ms.size() != 3) {
          return state.SkipWithError(
              side == 0 ? "the program did not show the same screen, end well and leave the areas "
                          "file as it was"
                        : "the reference did not show the same screen and end well");
        }
        start[side].push_back(run.ms[0]);
        if (side == 0) rss_kb = std::max(rss_kb, run.rss_kb);
      }
    }
  }
  const double program = Median(start[0]);
  const double reference = Median(start[1]);
  state.counters["first_screen_ms"] = program;
  state.counters["reference_ms"] = reference;
  state.counters["peak_rss_kb"] = rss_kb;
  AddTargetLine({"start to first screen, spawned on a pty, 8000 areas",
                 "lock + one read + one screen to the pty (reference program, spawned)", "≤ 2.5 ×",
                 RatioText(program, reference, "ms"), program / reference, 2.5});
  AddTargetLine({"screen run peak RSS, spawned, 8000 areas", "—", "≤ 4 MiB",
                 Figure(rss_kb) + " KiB (the most of " + std::to_string(3 * kRuns) + " runs)",
                 rss_kb, 4096});
}
BENCHMARK(BM_SpawnedStartAgainstReference)->Iterations(1)->Unit(benchmark::kMillisecond);

// A node built with the temporary folder on tmpfs.
class TmpfsNode {
 public:
  explicit TmpfsNode(const NodeShape& shape) {
    const char* old = ::getenv("TMPDIR");
    const std::string saved = old == nullptr ? "" : old;
    ::setenv("TMPDIR", "/dev/shm", 1);
    node_ = std::make_unique<BigNode>(true, shape);
    if (old == nullptr) {
      ::unsetenv("TMPDIR");
    } else {
      ::setenv("TMPDIR", saved.c_str(), 1);
    }
  }
  BigNode& node() { return *node_; }

 private:
  std::unique_ptr<BigNode> node_;
};

// 8000 areas; the live files six to an area at most, the rest dead bases.
NodeShape EntriesShape(int entries, int live) { return {kBigAreas, live, (entries - live) / 6}; }

void BM_EraseDeadMillionOnTmpfs(benchmark::State& state) {
  const NodeShape shapes[2] = {EntriesShape(100000, 4798), EntriesShape(1000000, 47998)};
  double rss_kb[2] = {0, 0};
  double erase_ms = 0;
  double floor_ms = 0;
  for (auto _ : state) {
    for (int size = 0; size < 2; ++size) {
      TmpfsNode tmpfs(shapes[size]);
      BigNode& node = tmpfs.node();
      const std::vector<std::string> stems = node.LiveStems();
      const std::unordered_set<std::string> live(stems.begin(), stems.end());
      const int bases = node.shape().deadBases;
      std::vector<Side> sides = {
          {"--erase-dead",
           [&] {
             Launched run = Launch({"--dir", node.dir(), "--timeout", "300000"},
                                   {kBinary, "--erase-dead", "--min-age", "0"});
             if (!run.ok || !run.ExitedNormally()) return -1.0;
             rss_kb[size] = std::max(rss_kb[size], run.rss_kb);
             return run.end() / 1000;
           }},
          {"the stat floor",
           [&] {
             Clock::time_point start = Clock::now();
             const bool counted = StatFloor(node.echoPath(), node.areasOsPath(), live) == bases;
             return counted ? Seconds(Clock::now() - start) : -1;
           }},
      };
      // The small node is run for its peak resident set only.
      if (size == 0) sides.pop_back();
      SpawnedSides measured(node, sides);
      const std::string problem = measured.Rounds(size == 0 ? 1 : 3);
      if (!problem.empty()) return state.SkipWithError(problem.c_str());
      if (size == 1) {
        erase_ms = 1000 * measured.Median(0);
        floor_ms = 1000 * measured.Median(1);
      }
    }
  }
  const double entries = shapes[1].entries() - shapes[0].entries();
  const double bytes_per_entry = (rss_kb[1] - rss_kb[0]) * 1024 / entries;
  state.counters["erase_dead_ms"] = erase_ms;
  state.counters["stat_floor_ms"] = floor_ms;
  state.counters["rss_kb_100k"] = rss_kb[0];
  state.counters["rss_kb_1m"] = rss_kb[1];
  state.counters["rss_bytes_per_entry"] = bytes_per_entry;
  const std::string measure = "`--erase-dead --min-age 0`, spawned, 1,000,000 entries on tmpfs";
  AddTargetLine({measure, "stat floor", "≤ 1.2 ×", RatioText(erase_ms, floor_ms, "ms"),
                 erase_ms / floor_ms, 1.2});
  AddTargetLine({measure, "peak RSS growth from 100,000 entries", "≤ 48 bytes per entry",
                 Figure(bytes_per_entry) + " bytes per entry (" + Figure(rss_kb[0]) + " KiB → " +
                     Figure(rss_kb[1]) + " KiB)",
                 bytes_per_entry, 48});
}
BENCHMARK(BM_EraseDeadMillionOnTmpfs)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace zelvane
