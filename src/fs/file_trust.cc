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
  static const long long kTick = [] {
#ifdef CLOCK_REALTIME_COARSE
    // The coarse clock's resolution is its step, asked without watching it
    // (a watch spins for up to two ticks, milliseconds of every run); twice
    // that, for a tick that comes late.
    timespec res{};
    if (::clock_getres(CLOCK_REALTIME_COARSE, &res) == 0) {
      const long long step = static_cast<long long>(res.tv_sec) * kNsPerSecond + res.tv_nsec;
      if (step > 1) return 2 * step;
    }
#endif
    return MeasureTick();
  }();
  return kTick;
}

bool SettledBefore(const FileKey& key, long long read_ns) {
  const bool whole_seconds = key.mtime_ns % kNsPerSecond == 0 && key.ctime_ns % kNsPerSecond == 0;
  const long long granularity = whole_seconds ? kWholeSecondsGranularityNs : TimestampTickNs();
  return std::max(key.mtime_ns, key.ctime_ns) < read_ns - granularity;
}

}  // namespace zelvane
