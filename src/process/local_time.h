// The clock, and times as the operator reads them: in the local time zone.
#ifndef ZELVANE_PROCESS_LOCAL_TIME_H_
#define ZELVANE_PROCESS_LOCAL_TIME_H_

#include <string>

namespace zelvane {

// Seconds since 1970 (UTC) now, as file times count them.
long long NowSeconds();
// "YYYY-MM-DD HH:MM" for seconds since 1970 (UTC).
std::string LocalDateTime(long long seconds);
// "YYYY-MM-DD HH:MM:SS" for seconds since 1970 (UTC).
std::string LocalDateTimeSeconds(long long seconds);
// "YYYYMMDD-HHMMSS" for now: a stamp that sorts by time in a file name.
std::string LocalStamp();
// "YYYYMMDDTHHMMSSZ" for now, in UTC: a stamp that sorts by time whatever the
// zone of the run that made it.
std::string UtcStamp();

}  // namespace zelvane

#endif  // ZELVANE_PROCESS_LOCAL_TIME_H_
