// How old a dead base is: a tosser may create a new area's base a while
// before it adds the area's line, so a purge may spare a base this young.
#ifndef ZELVANE_PURGE_BASE_AGE_H_
#define ZELVANE_PURGE_BASE_AGE_H_

#include <string>
#include <vector>

#include "fs/files.h"

namespace zelvane {

// Whether the newest of the base's files that can be looked at was written
// less than `min_age_seconds` ago; a time ahead of the clock is young too.
// False when `min_age_seconds` is 0 or less, or no file can be looked at.
bool BaseYoungerThan(const Files& files, const std::vector<std::string>& names,
                     long long min_age_seconds);
// The same by looks of those names made just now (Files::IsAmong), one each:
// a regular file's time is its look's, a link's is the file's it leads to,
// and a name not looked at (not there, or spared) or of another kind counts
// for nothing.
bool BaseYoungerThan(const Files& files, const std::vector<std::string>& names,
                     const std::vector<FileLook>& looks, long long min_age_seconds);

// "Spared 2 dead bases younger than 60 minutes.", the screen's purge's line.
std::string SparedDeadBasesText(int bases, int minutes);

}  // namespace zelvane

#endif  // ZELVANE_PURGE_BASE_AGE_H_
