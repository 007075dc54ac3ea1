/*
 * Both age checks run one search for the newest file time and differ only in where a time comes
 * from: a Stat by name, or a look already made, with Stat kept for links. The newest time alone
 * decides, so one recently written file makes the whole base young.
 */
#include "purge/base_age.h"

#include <algorithm>

#include "process/local_time.h"

namespace zelvane {

namespace {

// Whether the newest of the times that `time_of` gives (false: none for
// that file) is younger than the age.
template <typename TimeOf>
bool NewestYoungerThan(size_t files, long long min_age_seconds, TimeOf time_of) {
  // With no minimum age the answer is settled before any file is looked at.
  if (min_age_seconds <= 0) return false;
  bool any = false;
  long long newest = 0;
  for (size_t i = 0; i < files; ++i) {
    long long mtime = 0;
    if (!time_of(i, &mtime)) continue;
    // The first time found replaces the initial 0 outright, so a time before 1970, which is
    // negative, is not lost to it.
    newest = any ? std::max(newest, mtime) : mtime;
    any = true;
  }
  // With a minimum of 3600, a newest file written 600 seconds ago is young; at exactly 3600 it no
  // longer is.
  return any && NowSeconds() - newest < min_age_seconds;
}

bool TimeByName(const Files& files, const std::string& name, long long* mtime) {
  FileStat stat;
  if (!files.Stat(name, &stat)) return false;
  *mtime = stat.mtime;
  return true;
}

}  // namespace

bool BaseYoungerThan(const Files& files, const std::vector<std::string>& names,
                     long long min_age_seconds) {
  return NewestYoungerThan(names.size(), min_age_seconds, [&](size_t i, long long* mtime) {
    return TimeByName(files, names[i], mtime);
  });
}

bool BaseYoungerThan(const Files& files, const std::vector<std::string>& names,
                     const std::vector<FileLook>& looks, long long min_age_seconds) {
  return NewestYoungerThan(names.size(), min_age_seconds, [&](size_t i, long long* mtime) {
    // Looks pair with names by index, so looks must be at least as long as names.
    const FileLook& look = looks[i];
    if (!look.there()) return false;
    if (look.link()) return TimeByName(files, names[i], mtime);
    if (!look.regular()) return false;
    *mtime = look.mtime();
    return true;
  });
}

std::string SparedDeadBasesText(int bases, int minutes) {
  return "Spared " + std::to_string(bases) + (bases == 1 ? " dead base" : " dead bases") +
         " younger than " + std::to_string(minutes) + (minutes == 1 ? " minute." : " minutes.");
}

}  // namespace zelvane
