// Loading and ordering an areas file of 8000 EchoArea lines. The sort is set
// against std::stable_sort on the same keys, for speed; its order is checked
// against the exchange sort's, which it must give exactly.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "areas/area_sort.h"
#include "areas/loader.h"
#include "echoarea/area_line.h"
#include "measure.h"
#include "run/ending.h"
#include "run/output_names.h"
#include "run/startup.h"
#include "testing/fixture.h"
#include "text/file_charset.h"

namespace zelvane {
namespace {

// The tag shapes: as a node has them (groups sharing long prefixes, some
// twice), and the orders and repetitions that test a sort's worst.
enum Shape { kNodeOrder, kDescending, kAscending, kOneTag, kTenTags, kLongPrefix, kShapes };
const char* const kShapeNames[kShapes] = {"node order", "descending", "ascending",
                                          "one tag",    "ten tags",   "long common prefix"};

std::string Tag(Shape shape, size_t count, std::mt19937& random) {
  static const char* const kGroups[] = {"RU.", "SU.", "FIDO.", "N5020.", "R50.", "XSU.LOCAL."};
  switch (shape) {
    case kOneTag:
      return "RU.SYSOP";
    case kTenTags:
      return "RU.TOPIC" + std::to_string(random() % 10);
    case kLongPrefix:
      return "XSU.LOCAL.MODERATED.DISCUSSION.OF.THE.NODELIST.SEGMENT." +
             std::to_string(random() % count);
    default:
      return std::string(kGroups[random() % std::size(kGroups)]) + "AREA" +
             std::to_string(random() % (count * 3 / 4));
  }
}

std::vector<std::string> NodeLines(size_t count, Shape shape) {
  std::mt19937 random(8000);
  std::vector<std::string> lines;
  for (size_t i = 0; i < count; ++i) {
    lines.push_back("EchoArea " + Tag(shape, count, random) + " C:\\MAIL\\ECHO\\" +
                    std::to_string(i) + " -$ -p2:5020/1");
  }
  if (shape == kDescending) std::sort(lines.rbegin(), lines.rend());
  if (shape == kAscending) std::sort(lines.begin(), lines.end());
  return lines;
}

struct TaggedLine {
  std::string_view tag;
  std::string_view line;
};

// For I, for J > I: exchange when tag J < tag I. The order the sort must give.
std::vector<std::string_view> ExchangeSort(const std::vector<AreaRecord>& areas) {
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

// The reference for speed: the same keys taken once, std::stable_sort on
// them, and the records moved into that order. Its order of equal tags is not
// the exchange sort's.
void StableSort(std::vector<AreaRecord>& areas) {
  std::vector<std::string_view> tags;
  tags.reserve(areas.size());
  for (const AreaRecord& area : areas) tags.push_back(AreaTagView(area.line));
  std::vector<size_t> order(areas.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&tags](size_t a, size_t b) { return tags[a] < tags[b]; });
  std::vector<AreaRecord> sorted;
  sorted.reserve(areas.size());
  for (size_t from : order) sorted.push_back(std::move(areas[from]));
  areas = std::move(sorted);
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

bool ByTag(const std::vector<AreaRecord>& areas) {
  return std::is_sorted(areas.begin(), areas.end(), [](const AreaRecord& a, const AreaRecord& b) {
    return AreaTagView(a.line) < AreaTagView(b.line);
  });
}

void BM_LoadAndSort(benchmark::State& state) {
  Node node;
  node.Put("AREAS.BBS", CrLf(NodeLines(kMaxAreas, static_cast<Shape>(state.range(0)))));
  RunState run = node.State();
  CreateSettingsTables(run);
  run.settings_table->SetValue(kSettingSquish, "AREAS.BBS");
  run.areas_file = KnowAreasFile(run.files, "AREAS.BBS");
  for (auto _ : state) {
    LoadAreas(run);
    benchmark::DoNotOptimize(run.area_list.data());
    state.PauseTiming();
    ReleaseAreas(run);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadAndSort)->Arg(kNodeOrder)->Arg(kDescending)->Unit(benchmark::kMillisecond);

// Both sorts side by side on the same input of every shape, in turns; the
// sort's order checked against the exchange sort, once per shape.
void BM_SortAgainstStableSort(benchmark::State& state) {
  double worst = 0;
  std::string text;
  for (auto _ : state) {
    for (int shape = 0; shape < kShapes; ++shape) {
      // The records refer to these lines, which outlive them.
      const std::vector<std::string> lines = NodeLines(kMaxAreas, static_cast<Shape>(shape));
      const std::vector<AreaRecord> input = Records(lines);
      const std::vector<std::string_view> exact = ExchangeSort(input);
      std::vector<double> sort, reference;
      for (int round = 0; round < 3 * kRuns; ++round) {
        std::vector<AreaRecord> ours = input;
        std::vector<AreaRecord> theirs = input;
        // In turns, first one and then the other first.
        for (int k = 0; k < 2; ++k) {
          const bool program = (k + round) % 2 == 0;
          Clock::time_point start = Clock::now();
          program ? SortAreas(ours) : StableSort(theirs);
          (program ? sort : reference).push_back(Milliseconds(Clock::now() - start));
        }
        if (!SameOrder(ours, exact) || !ByTag(theirs)) {
          return state.SkipWithError(
              (std::string(kShapeNames[shape]) + ": the orders differ").c_str());
        }
      }
      const double ratio = Median(sort) / Median(reference);
      worst = std::max(worst, ratio);
      state.counters[std::string("ratio_") + std::to_string(shape)] = ratio;
      text += (shape ? ", " : "") + std::string(kShapeNames[shape]) + " " +
              RatioText(Median(sort), Median(reference), "ms");
    }
  }
  state.counters["worst_ratio"] = worst;
  state.counters["target"] = 1.5;
  AddTargetLine({"sort, 8000 areas, every tag shape (worst shape counts)",
                 "`std::stable_sort`, same keys", "≤ 1.5 ×, order exact", text, worst, 1.5});
}
BENCHMARK(BM_SortAgainstStableSort)->Iterations(1)->Unit(benchmark::kMillisecond);

// The sort by bytes and by KOI8-R's code page 866 order, on the node's tags
// written in Cyrillic KOI8-R letters: the ranks must keep the sort as fast.
void BM_SortByCharset(benchmark::State& state) {
  const bool koi8 = state.range(0) == 1;
  std::vector<std::string> lines = NodeLines(kMaxAreas, kNodeOrder);
  // RU. -> "РУ." and AREA -> "ЭХО" in KOI8-R, so the keys differ in high bytes.
  for (std::string& line : lines) {
    for (auto [from, to] : {std::pair<std::string, std::string>{"RU.", "\xf2\xf5."},
                            std::pair<std::string, std::string>{"AREA", "\xfc\xe8\xef"}}) {
      const size_t at = line.find(from);
      if (at != std::string::npos) line.replace(at, from.size(), to);
    }
  }
  const std::vector<AreaRecord> input = Records(lines);
  const ByteRanks ranks = koi8 ? FileCharset("KOI8-R", "").tag_ranks() : ByteOrderRanks();
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<AreaRecord> areas = input;
    state.ResumeTiming();
    SortAreas(areas, ranks);
    benchmark::DoNotOptimize(areas.data());
  }
  state.SetLabel(koi8 ? "KOI8-R" : "bytes");
}
BENCHMARK(BM_SortByCharset)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelvane
