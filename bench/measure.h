// What the benchmarks share: the clock, the median of runs, the exponent of a
// growth, and the table of targets printed after all of them, each ratio
// beside its target.
#ifndef ZELVANE_BENCH_MEASURE_H_
#define ZELVANE_BENCH_MEASURE_H_

#include <chrono>
#include <string>
#include <vector>

namespace zelvane {

using Clock = std::chrono::steady_clock;

// Every comparison takes the median of at least this many runs of each side.
constexpr int kRuns = 5;

double Seconds(Clock::duration d);
double Milliseconds(Clock::duration d);
// The middle value; the list is reordered.
double Median(std::vector<double> values);
// The least-squares slope of log(time) against log(size): 1 is linear.
double Exponent(const std::vector<double>& sizes, const std::vector<double>& times);

// "1,234" for whole numbers, "12.3" for small ones.
std::string Figure(double value);
// "1.95 × (1,100 ms against 565 ms)".
std::string RatioText(double program, double reference, const char* unit);

// One line of the table. A `limit` of 0 is a line without a target.
struct TargetLine {
  std::string measure;
  std::string reference;
  std::string target;
  std::string measured;
  double value = 0;
  double limit = 0;
};

void AddTargetLine(const TargetLine& line);
// The table, in Markdown, on standard output.
void PrintTargetLines();
// The results file: how the figures are measured, the machine, then the
// table. False when it cannot be written.
bool WriteResults(const std::string& path);

}  // namespace zelvane

#endif  // ZELVANE_BENCH_MEASURE_H_
