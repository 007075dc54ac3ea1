// The two floors a purge cannot go below, each on the echo folder `folder`:
// - the stat floor: one listing of the folder, then per entry judged one
//   `fstatat` of the entry and one `stat` of the areas file, and the six
//   unlinks of a dead base by their names as the folder holds them;
// - the erase floor: the listing and the unlinks alone.
#ifndef ZELVANE_BENCH_FLOORS_H_
#define ZELVANE_BENCH_FLOORS_H_

#include <string>
#include <unordered_set>
#include <vector>

namespace zelvane {

// The count of the bases it erased. A base is dead when no area's base has
// its name (`live`): the floor spends one hash look-up on it, where a purge
// looks the name up in its index of the areas file.
int StatFloor(const std::string& folder, const std::string& areas,
              const std::unordered_set<std::string>& live);
// The count of the files of `dead` it erased.
int EraseFloor(const std::string& folder, const std::vector<std::string>& dead);

}  // namespace zelvane

#endif  // ZELVANE_BENCH_FLOORS_H_
