/*
 * Turns raw timings into the figures of the final table. Benchmarks reduce their runs to a median
 * or a growth exponent, format them as text and hand over finished lines. The lines wait in one
 * process-wide list, in order of first arrival, until they are printed after the last benchmark.
 */
#include "measure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zelvane {
namespace {

std::vector<TargetLine>& Lines() {
  static std::vector<TargetLine> lines;
  return lines;
}

}  // namespace

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double Milliseconds(Clock::duration d) { return 1000 * Seconds(d); }

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // With an even count this is the upper of the two middle values: 1, 2, 3, 4 gives 3.
  return values[values.size() / 2];
}

double Exponent(const std::vector<double>& sizes, const std::vector<double>& times) {
  const size_t n = std::min(sizes.size(), times.size());
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (size_t i = 0; i < n; ++i) {
    const double x = std::log(sizes[i]);
    const double y = std::log(times[i]);
    sx += x;
    sy += y;
    sxx += x * x;
    sxy += x * y;
  }
  // Zero when all sizes are equal, where no slope exists. Sizes 1, 10 with times 1, 100 give a
  // slope of 2. Sizes and times must be positive for their logarithms.
  const double spread = n * sxx - sx * sx;
  return n < 2 || spread == 0 ? 0 : (n * sxy - sx * sy) / spread;
}

std::string Figure(double value) {
  char text[32];
  if (std::fabs(value) >= 100 || value == std::floor(value)) {
    long long whole = std::llround(value);
    // The sign is set aside so that no comma lands behind it: -123 would become -,123. For 1234567
    // commas go in at 4, then 1, giving 1,234,567.
    std::string digits = std::to_string(whole < 0 ? -whole : whole);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(at, ",");
    return (whole < 0 ? "-" : "") + digits;
  }
  std::snprintf(text, sizeof text, std::fabs(value) >= 10 ? "%.1f" : "%.2f", value);
  return text;
}

std::string RatioText(double program, double reference, const char* unit) {
  char ratio[32];
  std::snprintf(ratio, sizeof ratio, "%.2f", reference > 0 ? program / reference : 0);
  return std::string(ratio) + " × (" + Figure(program) + " " + unit + " against " +
         Figure(reference) + " " + unit + ")";
}

void AddTargetLine(const TargetLine& line) {
  // A benchmark run again says its line again: the last one stands.
  for (TargetLine& old : Lines()) {
    // Lines may share a measure, so the reference is part of the key.
    if (old.measure == line.measure && old.reference == line.reference) {
      old = line;
      return;
    }
  }
  Lines().push_back(line);
}

void PrintTargetLines() {
  std::printf("\n| measure | reference | target | measured | met |\n|---|---|---|---|---|\n");
  for (const TargetLine& line : Lines()) {
    const char* met = line.limit <= 0 ? "" : line.value <= line.limit ? "yes" : "no";
    std::printf("| %s | %s | %s | %s | %s |\n", line.measure.c_str(), line.reference.c_str(),
                line.target.c_str(), line.measured.c_str(), met);
  }
  std::fflush(stdout);
}

}  // namespace zelvane
