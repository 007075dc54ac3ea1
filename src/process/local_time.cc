/*
 * Dates and stamps share one formatter, given a pattern, a zone and the text to return when a time
 * cannot be broken down.
 */
#include "process/local_time.h"

#include <time.h>

namespace zelvane {

long long NowSeconds() { return static_cast<long long>(::time(nullptr)); }

namespace {

// The time in `format`, in the local time zone or in UTC.
std::string Formatted(time_t t, const char* format, bool utc, const char* unknown) {
  struct tm parts;
  // Fails when the year does not fit struct tm; the fallback text then stands in for the date.
  if ((utc ? ::gmtime_r(&t, &parts) : ::localtime_r(&t, &parts)) == nullptr) return unknown;
  // The longest pattern here takes 19 characters with a four-digit year, which leaves room for
  // longer years.
  char text[32];
  size_t n = ::strftime(text, sizeof text, format, &parts);
  return {text, n};
}

}  // namespace

std::string LocalDateTime(long long seconds) {
  return Formatted(static_cast<time_t>(seconds), "%Y-%m-%d %H:%M", false, "unknown date");
}

std::string LocalDateTimeSeconds(long long seconds) {
  return Formatted(static_cast<time_t>(seconds), "%Y-%m-%d %H:%M:%S", false, "unknown date");
}

std::string LocalStamp() { return Formatted(::time(nullptr), "%Y%m%d-%H%M%S", false, "unknown"); }

std::string UtcStamp() { return Formatted(::time(nullptr), "%Y%m%dT%H%M%SZ", true, "unknown"); }

}  // namespace zelvane
