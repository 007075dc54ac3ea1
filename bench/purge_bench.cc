// The purge on the big node: 24,000 entries, each judged against the areas file
// as it stands at that entry. It is set against as many raw reads of the same
// file: open, one read into a reused buffer, close (a file replaced by another
// program is only seen by opening the name again). Target: at most 1.2 times
// as long. The purge also erases the 24,000 dead files and lists the folder,
// work no purge can leave out: a second reference adds those to the reads,
// the unlinks by their names as they are on disk, relative to the folder
// opened once, and one listing of the folder.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "big_node.h"
#include "echoarea/message_base.h"
#include "platform/files.h"
#include "pty_child.h"
#include "purge/purge.h"
#include "run/startup.h"
#include "testing/fixture.h"

namespace zelvane {
namespace {

// A page-aligned buffer: the kernel's copy into a destination that is not
// aligned like the page cache runs several times slower on some processors,
// and the reference is to be the fastest read there is.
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

// False unless every read got the whole file.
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

// The unlinks and the listing of the second reference; false unless every
// unlink took a file.
bool UnlinksAndListing(const std::string& folder, const std::vector<std::string>& names) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool all = true;
  for (const std::string& name : names) all = ::unlinkat(fd, name.c_str(), 0) == 0 && all;
  ::close(fd);
  size_t entries = 0;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (::readdir(d) != nullptr) ++entries;
    ::closedir(d);
  }
  benchmark::DoNotOptimize(entries);
  return all && entries > 0;
}

// The purge as a run makes it, in normal mode and without the tests' fault
// plan, its console lines returned.
std::vector<std::string> Purge(BigNode& node) {
  Node& scratch = node.node();
  scratch.console = ScriptedConsole();
  Files files(node.dir());
  RunState run(scratch.console, files, scratch.heap);
  UseDefaultSettings(run, "squish.cfg");
  run.SettingsTable->SetValue(kSettingEcho, node.echoPath());
  PurgeDeadBases(run);
  return TranscriptLines(scratch.console);
}

void BM_PurgeAgainstRawReads(benchmark::State& state) {
  BigNode node(true);
  const std::string path = node.areasOsPath();
  const size_t size = node.areasText().size();
  AlignedBuffer buffer(size + 1);
  const std::string finished =
      "Purge mode finished. Found&killed " + std::to_string(kBigDeadBases) + " dead area's files";
  const std::vector<std::string> deadFiles = node.DeadFiles();
  double raw = 0;
  double purge = 0;
  double unlinks = 0;
  for (auto _ : state) {
    state.PauseTiming();
    node.PutDeadBases();
    state.ResumeTiming();
    // Half of the reads before the purge and half after, so that both see the
    // machine alike.
    Clock::time_point t0 = Clock::now();
    bool read = RawReads(path, kBigPurgeEntries / 2, buffer, size);
    Clock::time_point t1 = Clock::now();
    std::vector<std::string> lines = Purge(node);
    Clock::time_point t2 = Clock::now();
    read = RawReads(path, kBigPurgeEntries - kBigPurgeEntries / 2, buffer, size) && read;
    Clock::time_point t3 = Clock::now();
    raw += Seconds(t1 - t0) + Seconds(t3 - t2);
    purge += Seconds(t2 - t1);
    std::string problem = node.EchoFolderProblem();
    state.PauseTiming();
    node.PutDeadBases();
    state.ResumeTiming();
    Clock::time_point t4 = Clock::now();
    bool unlinked = UnlinksAndListing(node.echoPath(), deadFiles);
    Clock::time_point t5 = Clock::now();
    unlinks += Seconds(t5 - t4);
    if (problem.empty()) problem = node.EchoFolderProblem();
    if (!unlinked) problem = "an unlink of the reference took no file";
    if (!read) problem = "a raw read did not get the whole file";
    if (lines.empty() || lines.back() != finished) problem = "the purge did not count 4000";
    if (!problem.empty()) {
      state.SkipWithError(problem.c_str());
      break;
    }
  }
  state.counters["entries"] = kBigPurgeEntries;
  state.counters["raw_reads_s"] = raw / state.iterations();
  state.counters["purge_s"] = purge / state.iterations();
  state.counters["ratio"] = purge / raw;
  state.counters["target"] = 1.2;
  state.counters["unlinks_listing_s"] = unlinks / state.iterations();
  state.counters["floor_ratio"] = purge / (raw + unlinks);
}
BENCHMARK(BM_PurgeAgainstRawReads)->Iterations(1)->Unit(benchmark::kSecond);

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
      for (const char* ext : BaseExtensions) files.Erase(base + ext);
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
