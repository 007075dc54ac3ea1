#include "fs/file_trust.h"

#include <time.h>

#include <algorithm>

namespace zelvane {
namespace {

constexpr long long kNsPerSecond = 1000000000LL;
// What a file system without nanoseconds in its times may round a time to
// (FAT keeps even seconds).
constexpr long long kWholeSecondsGranularityNs = 2 * kNsPerSecond;

long long NowNs(clockid_t clock) {
  timespec now{};
  ::clock_gettime(clock, &now);
  return static_cast<long long>(now.tv_sec) * kNsPerSecond + now.tv_nsec;
}

// Two steps of the coarse clock watched: the first may be caught part way.
long long MeasureTick() {
  const long long start = CoarseNowNs();
  long long first = start;
  while (first == start) first = CoarseNowNs();
  long long second = first;
  while (second == first) second = CoarseNowNs();
  return second - first;
}

}  // namespace

long long CoarseNowNs() {
#ifdef CLOCK_REALTIME_COARSE
  return NowNs(CLOCK_REALTIME_COARSE);
#else
  return NowNs(CLOCK_REALTIME);
#endif
}

long long TimestampTickNs() {
  static const long long kTick = MeasureTick();
  return kTick;
}

bool SettledBefore(const FileKey& key, long long read_ns) {
  const bool whole_seconds = key.mtime_ns % kNsPerSecond == 0 && key.ctime_ns % kNsPerSecond == 0;
  const long long granularity = whole_seconds ? kWholeSecondsGranularityNs : TimestampTickNs();
  return std::max(key.mtime_ns, key.ctime_ns) < read_ns - granularity;
}

}  // namespace zelvane
