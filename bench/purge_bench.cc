// The purge in-process on a scripted console (a purge without a terminal:
// its key check asks no terminal), set against the two floors (floors.h) side
// by side in one run, each side on a folder with the dead bases put back,
// each checked for the same result (the dead bases gone, every live file
// kept). Raw reads of the areas file, one per entry, are printed for
// information. The built program's purges are in spawned_bench.cc.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "big_node.h"
#include "echoarea/message_base.h"
#include "floors.h"
#include "fs/files.h"
#include "measure.h"
#include "purge/purge.h"
#include "run/startup.h"
#include "testing/fixture.h"

namespace zelvane {
namespace {

constexpr const char kBinary[] = ZELVANE_BINARY;
constexpr const char kPeakRss[] = ZELVANE_PEAK_RSS;

// A page-aligned buffer: the kernel's copy into a destination that is not
// aligned like the page cache runs several times slower on some processors,
// and the reads are to be the fastest there are.
struct AlignedBuffer {
  explicit AlignedBuffer(size_t size)
      : bytes(static_cast<char*>(std::aligned_alloc(4096, (size + 4095) / 4096 * 4096))),
        capacity((size + 4095) / 4096 * 4096) {}
  ~AlignedBuffer() { std::free(bytes); }
  AlignedBuffer(const AlignedBuffer&) = delete;
  AlignedBuffer& operator=(const AlignedBuffer&) = delete;
  char* bytes;
  size_t capacity;
};

// Open, one read, close, `count` times; false unless every read got the
// whole file.
bool RawReads(const std::string& path, int count, AlignedBuffer& buffer, size_t size) {
  for (int n = 0; n < count; ++n) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    ssize_t got = ::read(fd, buffer.bytes, buffer.capacity);
    ::close(fd);
    if (got != static_cast<ssize_t>(size)) return false;
    benchmark::DoNotOptimize(buffer.bytes);
  }
  return true;
}

// The purge as a run makes it, in normal mode and without the tests' fault
// plan, its console lines returned.
std::vector<std::string> Purge(BigNode& node) {
  Node& scratch = node.node();
  scratch.console = ScriptedConsole();
  Files files(node.dir());
  RunState run(scratch.console, files, scratch.heap);
  UseDefaultSettings(run, "squish.cfg");
  run.settings_table->SetValue(kSettingEcho, node.echoPath());
  PurgeDeadBases(run);
  return TranscriptLines(scratch.console);
}

// The purge and its floors on one node: each round runs every side once, in
// an order that turns from round to round, so that all see the machine alike.
class PurgeSides {
 public:
  explicit PurgeSides(BigNode& node) : node_(node) {
    const std::vector<std::string> stems = node.LiveStems();
    live_.insert(stems.begin(), stems.end());
    dead_ = node.DeadFiles();
    const int bases = node.shape().deadBases;
    finished_ = "Purge mode finished. Found&killed " + std::to_string(bases) + " dead area's files";
    sides_ = {
        [this] {
          std::vector<std::string> lines = Purge(node_);
          return !lines.empty() && lines.back() == finished_;
        },
        [this, bases] {
          return ::zelvane::StatFloor(node_.echoPath(), node_.areasOsPath(), live_) == bases;
        },
        [this, bases] { return ::zelvane::EraseFloor(node_.echoPath(), dead_) == 6 * bases; },
    };
    times_.resize(sides_.size());
  }

  // Empty, or what went wrong.
  std::string Round(int round) {
    for (size_t k = 0; k < sides_.size(); ++k) {
      const size_t side = (k + static_cast<size_t>(round)) % sides_.size();
      node_.PutDeadBases();
      Clock::time_point start = Clock::now();
      const bool counted = sides_[side]();
      times_[side].push_back(Seconds(Clock::now() - start));
      std::string problem = node_.EchoFolderProblem();
      if (!counted) problem = kNames[side] + std::string(" did not erase the dead bases");
      if (!problem.empty()) return kNames[side] + (": " + problem);
    }
    return "";
  }

  double purge() const { return Median(times_[0]); }
  double StatFloor() const { return Median(times_[1]); }
  double EraseFloor() const { return Median(times_[2]); }

 private:
  static constexpr const char* kNames[] = {"the purge", "the stat floor", "the erase floor"};
  BigNode& node_;
  std::unordered_set<std::string> live_;
  std::vector<std::string> dead_;
  std::string finished_;
  std::vector<std::function<bool()>> sides_;
  std::vector<std::vector<double>> times_;
};

void BM_PurgeAgainstFloors(benchmark::State& state) {
  BigNode node(true);
  PurgeSides sides(node);
  const std::string path = node.areasOsPath();
  const size_t size = node.areasText().size();
  AlignedBuffer buffer(size + 1);
  std::vector<double> raw;
  for (auto _ : state) {
    for (int round = 0; round < kRuns; ++round) {
      std::string problem = sides.Round(round);
      Clock::time_point start = Clock::now();
      if (!RawReads(path, kBigPurgeEntries, buffer, size)) problem = "a raw read fell short";
      raw.push_back(Seconds(Clock::now() - start));
      if (!problem.empty()) return state.SkipWithError(problem.c_str());
    }
  }
  const double purge = sides.purge();
  state.counters["purge_s"] = purge;
  state.counters["stat_floor_s"] = sides.StatFloor();
  state.counters["stat_ratio"] = purge / sides.StatFloor();
  state.counters["stat_target"] = 1.25;
  state.counters["erase_floor_s"] = sides.EraseFloor();
  state.counters["erase_ratio"] = purge / sides.EraseFloor();
  state.counters["erase_target"] = 2.0;
  state.counters["raw_reads_s"] = Median(raw);
  AddTargetLine({"purge, 24,000 entries", "stat floor", "≤ 1.25 ×",
                 RatioText(1000 * purge, 1000 * sides.StatFloor(), "ms"), purge / sides.StatFloor(),
                 1.25});
  AddTargetLine({"purge, 24,000 entries", "erase floor", "≤ 2.0 ×",
                 RatioText(1000 * purge, 1000 * sides.EraseFloor(), "ms"),
                 purge / sides.EraseFloor(), 2.0});
  AddTargetLine({"purge, 24,000 entries", "24,000 raw reads of the areas file (information)", "—",
                 RatioText(1000 * purge, 1000 * Median(raw), "ms"), 0, 0});
}
BENCHMARK(BM_PurgeAgainstFloors)->Iterations(1)->Unit(benchmark::kSecond);

// The purge and the stat floor on nodes of growing size: the medians at each
// size, and the exponent of each side's growth.
struct Growth {
  std::vector<double> sizes, purge, floor;
  std::string problem;
};

Growth Grow(const std::vector<NodeShape>& shapes, const std::vector<double>& sizes) {
  Growth growth;
  growth.sizes = sizes;
  for (const NodeShape& shape : shapes) {
    BigNode node(true, shape);
    PurgeSides sides(node);
    // The largest node is measured fewer times: a run there takes seconds.
    const int runs = shape.entries() > 50000 ? 3 : kRuns;
    for (int round = 0; round < runs && growth.problem.empty(); ++round) {
      growth.problem = sides.Round(round);
    }
    growth.purge.push_back(1000 * sides.purge());
    growth.floor.push_back(1000 * sides.StatFloor());
  }
  return growth;
}

std::string GrowthText(const Growth& growth, const char* size) {
  std::string text;
  for (size_t i = 0; i < growth.sizes.size(); ++i) {
    text += (i ? ", " : "") + Figure(growth.sizes[i]) + " " + size + ": " +
            Figure(growth.purge[i]) + " ms";
  }
  char exponents[96];
  std::snprintf(exponents, sizeof exponents, "; exponent %.2f (stat floor %.2f)",
                Exponent(growth.sizes, growth.purge), Exponent(growth.sizes, growth.floor));
  return text + exponents;
}

void ReportGrowth(benchmark::State& state, const Growth& growth) {
  if (!growth.problem.empty()) return state.SkipWithError(growth.problem.c_str());
  for (size_t i = 0; i < growth.sizes.size(); ++i) {
    const std::string at = std::to_string(static_cast<long>(growth.sizes[i]));
    state.counters["purge_ms_" + at] = growth.purge[i];
    state.counters["floor_ms_" + at] = growth.floor[i];
  }
  state.counters["exponent"] = Exponent(growth.sizes, growth.purge);
  state.counters["floor_exponent"] = Exponent(growth.sizes, growth.floor);
}

// 500 to 8000 areas, three folder entries per area: two live files each and
// one dead base of six files for every six areas.
void BM_PurgeGrowthWithAreas(benchmark::State& state) {
  std::vector<NodeShape> shapes;
  std::vector<double> sizes;
  for (int areas : {500, 1000, 2000, 4000, 8000}) {
    shapes.push_back({areas, 2 * areas, areas / 6});
    sizes.push_back(areas);
  }
  Growth growth;
  for (auto _ : state) growth = Grow(shapes, sizes);
  ReportGrowth(state, growth);
  AddTargetLine({"total purge time against areas, 500 → 8000 (3 folder entries per area)", "—",
                 "exponent ≤ 1.1", GrowthText(growth, "areas"),
                 Exponent(growth.sizes, growth.purge), 1.1});
}
BENCHMARK(BM_PurgeGrowthWithAreas)->Iterations(1)->Unit(benchmark::kSecond);

void BM_PurgeGrowthWithEntries(benchmark::State& state) {
  std::vector<double> sizes;
  const std::vector<NodeShape> shapes = EntryGrowthShapes(&sizes);
  Growth growth;
  for (auto _ : state) growth = Grow(shapes, sizes);
  ReportGrowth(state, growth);
  AddTargetLine({"total purge time against folder entries, 1k → 100k (8000 areas)", "—", "—",
                 GrowthText(growth, "entries"), 0, 0});
}
BENCHMARK(BM_PurgeGrowthWithEntries)->Iterations(1)->Unit(benchmark::kSecond);

// Runs `argv` in `dir` with no terminal, its output thrown away; its exit
// status as waitpid gives it.
int RunQuietly(const std::vector<std::string>& argv, const std::string& dir) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  int status = -1;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// The purge for cron on the big node, 8000 areas and 44,000 files.
void BM_PurgePeakRss(benchmark::State& state) {
  BigNode node(true);
  const std::string out = node.dir() + "/peak_rss.txt";
  double kb = 0;
  for (auto _ : state) {
    node.PutDeadBases();
    int status = RunQuietly({kPeakRss, out, kBinary, "--erase-dead", "--min-age", "0"}, node.dir());
    std::string problem = node.EchoFolderProblem();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) problem = "the purge did not end well";
    if (!problem.empty()) return state.SkipWithError(problem.c_str());
    kb = std::stod(ReadFile(out));
  }
  state.counters["peak_rss_kb"] = kb;
  state.counters["target_kb"] = 8192;
  AddTargetLine({"purge peak RSS, 8000 areas, 44,000 files (`--erase-dead --min-age 0`)", "—",
                 "≤ 8 MiB", Figure(kb) + " KiB", kb, 8192});
}
BENCHMARK(BM_PurgePeakRss)->Iterations(1)->Unit(benchmark::kMillisecond);

// Erasing the six names of each dead base, upper case for lower-case files,
// in the folder of 44,000 files: each erase must stay cheap and not read the
// folder again.
void BM_EraseDeadBasesInBigFolder(benchmark::State& state) {
  BigNode node(true);
  Files files(node.dir());
  // As the purge's walk holds it.
  files.HoldFolder(node.echoPath());
  for (auto _ : state) {
    state.PauseTiming();
    node.PutDeadBases();
    state.ResumeTiming();
    for (int i = 1; i <= kBigDeadBases; ++i) {
      std::string base = node.echoPath() + "\\DEAD" + std::to_string(10000 + i).substr(1) + ".";
      for (const char* ext : MessageBase::Extensions()) files.Erase(base + ext);
    }
    state.PauseTiming();
    std::string problem = node.EchoFolderProblem();
    if (!problem.empty()) state.SkipWithError(problem.c_str());
    state.ResumeTiming();
  }
  state.counters["per_erase"] =
      benchmark::Counter(6.0 * kBigDeadBases, benchmark::Counter::kIsIterationInvariantRate |
                                                  benchmark::Counter::kInvert);
}
BENCHMARK(BM_EraseDeadBasesInBigFolder)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelvane
