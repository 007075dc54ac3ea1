#include "platform/local_time.h"

#include <time.h>

namespace zelvane {

std::string LocalDateTime(long long seconds) {
  auto t = static_cast<time_t>(seconds);
  struct tm local;
  if (::localtime_r(&t, &local) == nullptr) return "unknown date";
  char text[32];
  size_t n = ::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return {text, n};
}

}  // namespace zelvane
