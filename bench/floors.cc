/*
 * Makes the bare system calls of a purge, as a lower bound to time it against. Both floors hold
 * the folder open by descriptor, list it once before they erase anything, and return -1 when it
 * cannot be opened.
 */
#include "floors.h"

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "echoarea/message_base.h"

namespace zelvane {
namespace {

// The names in the folder open as `fd`, read once.
std::vector<std::string> Listing(int fd) {
  std::vector<std::string> names;
  // closedir also closes the descriptor it reads from, so it gets a duplicate and the caller's
  // `fd` stays usable.
  DIR* d = ::fdopendir(::dup(fd));
  if (d == nullptr) return names;
  while (dirent* e = ::readdir(d)) {
    if (e->d_name[0] != '.') names.emplace_back(e->d_name);
  }
  ::closedir(d);
  return names;
}

}  // namespace

int StatFloor(const std::string& folder, const std::string& areas,
              const std::unordered_set<std::string>& live) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  const std::vector<std::string> names = Listing(fd);
  std::unordered_set<std::string> taken;
  std::string stem;
  std::string name;
  int erased = 0;
  struct stat entry;
  struct stat areas_file;
  for (const std::string& listed : names) {
    stem.assign(listed, 0, listed.rfind('.'));
    // The listing is older than the erasing, so the other names of an erased base still come up;
    // they cost no stat and do not count again.
    if (taken.count(stem) != 0) continue;
    if (::fstatat(fd, listed.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (::stat(areas.c_str(), &areas_file) != 0) break;
    // Tested after both stats, so that a live entry pays for them too.
    if (live.count(stem) != 0) continue;
    // The node's files are named in lower case, as the listing shows them.
    for (const char* ext : MessageBase::Extensions()) {
      name.assign(stem).append(".").append(ext);
      ::unlinkat(fd, name.c_str(), 0);
    }
    taken.insert(stem);
    ++erased;
  }
  ::close(fd);
  return erased;
}

int EraseFloor(const std::string& folder, const std::vector<std::string>& dead) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  // The names are not used; DoNotOptimize keeps the compiler from dropping the result.
  benchmark::DoNotOptimize(Listing(fd).size());
  int erased = 0;
  for (const std::string& name : dead) erased += ::unlinkat(fd, name.c_str(), 0) == 0 ? 1 : 0;
  ::close(fd);
  return erased;
}

}  // namespace zelvane
