#include "purge/base_age.h"

#include <algorithm>

#include "process/local_time.h"

namespace zelvane {

bool BaseYoungerThan(const Files& files, const std::vector<std::string>& names,
                     long long min_age_seconds) {
  if (min_age_seconds <= 0) return false;
  bool any = false;
  long long newest = 0;
  for (const std::string& name : names) {
    FileStat stat;
    if (!files.Stat(name, &stat)) continue;
    newest = any ? std::max(newest, stat.mtime) : stat.mtime;
    any = true;
  }
  return any && NowSeconds() - newest < min_age_seconds;
}

std::string SparedDeadBasesText(int bases, int minutes) {
  return "Spared " + std::to_string(bases) + (bases == 1 ? " dead base" : " dead bases") +
         " younger than " + std::to_string(minutes) + (minutes == 1 ? " minute." : " minutes.");
}

}  // namespace zelvane
