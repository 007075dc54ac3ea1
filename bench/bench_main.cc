// The benchmarks, then the table of every measure beside its target.
#include <benchmark/benchmark.h>

#include "measure.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  zelvane::PrintTargetLines();
  return 0;
}
