/*
 * Formats clock times as short text, local or UTC, with a fixed word where the C library cannot
 * break the time down.
 */
#include "platform/local_time.h"

#include <time.h>

namespace zelvane {

long long NowSeconds() { return static_cast<long long>(::time(nullptr)); }

std::string LocalDateTime(long long seconds) {
  auto t = static_cast<time_t>(seconds);
  struct tm local;
  if (::localtime_r(&t, &local) == nullptr) return "unknown date";
  char text[32];
  size_t n = ::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return {text, n};
}

// Fields run from year to second, so stamps sort by time as text, except where the local clock is
// set back.
std::string LocalStamp() {
  time_t now = ::time(nullptr);
  struct tm local;
  if (::localtime_r(&now, &local) == nullptr) return "unknown";
  char text[32];
  size_t n = ::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return {text, n};
}

// In UTC no hour repeats at a change to or from summer time.
std::string UtcStamp() {
  time_t now = ::time(nullptr);
  struct tm utc;
  if (::gmtime_r(&now, &utc) == nullptr) return "unknown";
  char text[32];
  size_t n = ::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return {text, n};
}

}  // namespace zelvane
