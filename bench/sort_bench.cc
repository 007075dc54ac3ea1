// Loading and ordering an areas file of 8000 EchoArea lines. The sort is set
// against the exchange sort itself, done as cheaply as it can be: on views of
// the lines, each tag taken once. Both must give one order; target: the sort
// at most a tenth of the reference's time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "areas/area_sort.h"
#include "areas/loader.h"
#include "echoarea/area_line.h"
#include "run/ending.h"
#include "run/startup.h"
#include "testing/fixture.h"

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

struct TaggedLine {
  std::string_view tag;
  std::string_view line;
};

// For I, for J > I: exchange when tag J < tag I.
std::vector<std::string_view> ReferenceSort(const std::vector<AreaRecord>& areas) {
  std::vector<TaggedLine> lines;
  for (const AreaRecord& area : areas) lines.push_back({AreaTagView(area.line), area.line});
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    for (size_t j = i + 1; j < lines.size(); ++j) {
      if (lines[j].tag < lines[i].tag) std::swap(lines[i], lines[j]);
    }
  }
  std::vector<std::string_view> order;
  for (const TaggedLine& line : lines) order.push_back(line.line);
  return order;
}

std::vector<AreaRecord> Records(const std::vector<std::string>& lines) {
  std::vector<AreaRecord> areas;
  for (const std::string& line : lines) areas.push_back(AreaRecord{LineText::ViewOf(line), 0});
  return areas;
}

bool SameOrder(const std::vector<AreaRecord>& a, const std::vector<std::string_view>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].line != b[i]) return false;
  }
  return true;
}

void BM_LoadAndSort(benchmark::State& state) {
  const bool descending = state.range(0) != 0;
  Node node;
  node.Put("AREAS.BBS", CrLf(NodeLines(kMaxAreas, descending)));
  RunState run = node.State();
  CreateSettingsTables(run);
  run.SettingsTable->SetValue(kSettingSquish, "AREAS.BBS");
  for (auto _ : state) {
    LoadAreas(run);
    benchmark::DoNotOptimize(run.AreaList.data());
    state.PauseTiming();
    ReleaseAreas(run);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadAndSort)->Arg(0)->Arg(1)->ArgNames({"descending"})->Unit(benchmark::kMillisecond);

// Both sorts timed side by side on the same input, once each per shape.
void BM_SortAgainstReferenceExchangeSort(benchmark::State& state) {
  const std::vector<std::string> lines = NodeLines(kMaxAreas, state.range(0) != 0);
  const std::vector<AreaRecord> input = Records(lines);
  double sort = 0;
  double reference = 0;
  for (auto _ : state) {
    std::vector<AreaRecord> areas = input;
    auto t0 = std::chrono::steady_clock::now();
    SortAreas(areas);
    auto t1 = std::chrono::steady_clock::now();
    std::vector<std::string_view> order = ReferenceSort(input);
    auto t2 = std::chrono::steady_clock::now();
    sort += std::chrono::duration<double>(t1 - t0).count();
    reference += std::chrono::duration<double>(t2 - t1).count();
    if (!SameOrder(areas, order)) state.SkipWithError("the orders differ");
  }
  state.counters["sort_ms"] = 1000 * sort / state.iterations();
  state.counters["reference_ms"] = 1000 * reference / state.iterations();
  state.counters["ratio"] = sort / reference;
  state.counters["target"] = 0.1;
}
BENCHMARK(BM_SortAgainstReferenceExchangeSort)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"descending"})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelvane
