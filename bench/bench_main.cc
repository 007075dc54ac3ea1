// The benchmarks, then the table of every measure beside its target.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "measure.h"

int main(int argc, char** argv) {
  // A run of some of the benchmarks, or a listing of them, keeps the results
  // of the last whole run.
  bool whole = true;
  for (int i = 1; i < argc; ++i) {
    whole = whole && std::strncmp(argv[i], "--benchmark_filter", 18) != 0 &&
            std::strncmp(argv[i], "--benchmark_list_tests", 22) != 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  zelvane::PrintTargetLines();
  const std::string results = std::string(ZELVANE_SOURCE_DIR) + "/bench/results.md";
  if (whole && !zelvane::WriteResults(results)) {
    std::fprintf(stderr, "cannot write %s\n", results.c_str());
    return 1;
  }
  if (whole) std::printf("\nThe table is in %s.\n", results.c_str());
  return 0;
}
