// Loading and ordering an areas file of 8000 EchoArea lines, against the
// original exchange sort that compares freshly taken tags as strings.
// Target: the load and sort of 8000 areas well under 50 ms.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <random>
#include <string>
#include <vector>

#include "areas/area_sort.h"
#include "areas/loader.h"
#include "echoarea/area_line.h"
#include "run/ending.h"
#include "run/startup.h"
#include "testing/fixture.h"
#include "text/upper.h"

namespace zelvane {
namespace {

// Tags as a node has them: groups sharing long prefixes, some twice.
std::vector<std::string> NodeLines(size_t count, bool descending) {
  static const char* const kGroups[] = {"RU.", "SU.", "FIDO.", "N5020.", "R50.", "XSU.LOCAL."};
  std::mt19937 random(8000);
  std::vector<std::string> lines;
  for (size_t i = 0; i < count; ++i) {
    std::string tag = std::string(kGroups[random() % std::size(kGroups)]) + "AREA" +
                      std::to_string(random() % (count * 3 / 4));
    lines.push_back("EchoArea " + tag + " C:\\MAIL\\ECHO\\" + std::to_string(i) + " -$ -p2:5020/1");
  }
  if (descending) std::sort(lines.rbegin(), lines.rend());
  return lines;
}

void ReferenceSort(std::vector<AreaRecord>& areas) {
  for (size_t i = 0; i + 1 < areas.size(); ++i) {
    for (size_t j = i + 1; j < areas.size(); ++j) {
      if (AreaTag(areas[j].line) < AreaTag(areas[i].line)) std::swap(areas[i].line, areas[j].line);
    }
  }
}

std::vector<AreaRecord> Records(const std::vector<std::string>& lines) {
  std::vector<AreaRecord> areas;
  for (const std::string& line : lines) areas.push_back(AreaRecord{line, 0});
  return areas;
}

bool SameOrder(const std::vector<AreaRecord>& a, const std::vector<AreaRecord>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].line != b[i].line) return false;
  }
  return true;
}

void BM_LoadAndSort(benchmark::State& state) {
  const bool descending = state.range(0) != 0;
  Node node;
  node.Put("AREAS.BBS", CrLf(NodeLines(kMaxAreas, descending)));
  RunState run = node.State();
  CreateSettingsTables(run);
  SetKeywordValue(run.SettingsTable, kSettingSquish, "AREAS.BBS");
  for (auto _ : state) {
    LoadAreas(run);
    benchmark::DoNotOptimize(run.AreaList.data());
    state.PauseTiming();
    ReleaseAreas(run);
    state.ResumeTiming();
  }
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_kb"] = static_cast<double>(usage.ru_maxrss);
}
BENCHMARK(BM_LoadAndSort)->Arg(0)->Arg(1)->ArgNames({"descending"})->Unit(benchmark::kMillisecond);

void BM_Sort(benchmark::State& state) {
  const std::vector<AreaRecord> input = Records(NodeLines(kMaxAreas, state.range(0) != 0));
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<AreaRecord> areas = input;
    state.ResumeTiming();
    SortAreas(areas);
    benchmark::DoNotOptimize(areas.data());
  }
}
BENCHMARK(BM_Sort)->Arg(0)->Arg(1)->ArgNames({"descending"})->Unit(benchmark::kMillisecond);

// The reference, timed once per shape; it also proves both give one order.
void BM_ReferenceExchangeSort(benchmark::State& state) {
  const std::vector<AreaRecord> input = Records(NodeLines(kMaxAreas, state.range(0) != 0));
  std::vector<AreaRecord> fast = input;
  SortAreas(fast);
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<AreaRecord> areas = input;
    state.ResumeTiming();
    ReferenceSort(areas);
    state.PauseTiming();
    if (!SameOrder(areas, fast)) state.SkipWithError("orders differ");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ReferenceExchangeSort)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"descending"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelvane
