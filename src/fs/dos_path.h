// DOS paths onto the OS's: '\' and '/' both separate; a relative path starts
// at the working folder, an absolute one at the root folder. A component that
// does not exist in its exact case resolves to an existing entry equal to it
// ignoring ASCII case, found in a listing of the folder kept while the folder
// does not change. Names are never cut. A path that starts with a mapped
// drive letter and a colon continues in that drive's folder; other letters
// are names.
#ifndef ZELVANE_FS_DOS_PATH_H_
#define ZELVANE_FS_DOS_PATH_H_

#include <dirent.h>
#include <sys/stat.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "fs/fault_plan.h"
#include "process/failure.h"

namespace zelvane {

// No file is named by an empty name, nor by one holding a NUL byte: the OS
// would cut the name there and reach another file.
bool NamesNoFile(std::string_view dos_path);
// Both separate the names of a DOS path.
inline bool IsSeparator(char c) { return c == '\\' || c == '/'; }
// Where the last (or first) separator of a DOS path is, npos when it has
// none. A loop of its own: the library's search for either of two bytes
// makes one call a byte, and a purge asks it of every name.
inline size_t LastSeparator(std::string_view path) {
  for (size_t i = path.size(); i-- > 0;) {
    if (IsSeparator(path[i])) return i;
  }
  return std::string_view::npos;
}
inline size_t FirstSeparator(std::string_view path) {
  for (size_t i = 0; i < path.size(); ++i) {
    if (IsSeparator(path[i])) return i;
  }
  return std::string_view::npos;
}
// Nothing is there to list: the search cannot run, as on DOS. Any other
// failure of a listing is a folder that cannot be read.
bool NoFolder(int error);
std::string JoinPath(const std::string& dir, const std::string& name);
// The OS folder of an OS path: "." for a bare name.
std::string DirName(const std::string& path);
// The last name of an OS path: the whole of a bare name.
std::string LastName(const std::string& path);
// An OS path without the "." folders that a DOS path may hold (an Echo
// folder of "." for one), as a path is shown.
std::string WithoutDotFolders(std::string path);
// Whether the path has such a folder ("/./"), which most have not.
bool HasDotFolders(std::string_view path);

// The lstat that mapping took of the very path it gave, when its last step
// took one: the look-ups after a mapping need not take it again.
struct Looked {
  bool taken = false;
  bool there = false;
  int error = 0;  // the lstat's errno when nothing is there
  struct stat st {};
};

class DosPaths {
 public:
  // A listing that fails goes to *failure (its errno, no file named): the
  // file layer's one record, which outlives this, as `faults` does.
  DosPaths(std::string work_dir, std::string root_dir, FaultPlan* faults, Failure* failure);

  std::string Map(std::string_view dos_path, Looked* looked = nullptr) const;
  // The OS path the DOS path names when every component exists as written:
  // Map without a lookup, into *os_path.
  void MapAsWritten(std::string_view dos_path, std::string* os_path) const;
  // Map one component after the other, no folder remembered.
  std::string MapEachComponent(std::string_view dos_path, Looked* looked = nullptr) const;
  // `C:...` in either case goes on in `folder`, an OS path: absolute, or
  // relative to the working folder.
  void MapDrive(char letter, std::string folder);
  const std::string& work_dir() const { return work_dir_; }
  const std::string& root_dir() const { return root_dir_; }

  // The entry of folder `dir` (open as `fd`, or by its name for AT_FDCWD) that
  // equals `name` ignoring ASCII case; null when there is none, or (unreadable
  // then set) when the folder could not be read. `dir_mtime_ns`, when given,
  // gets the folder's time of change.
  const std::string* FoldedEntry(int fd, const std::string& dir, const std::string& name,
                                 long long* dir_mtime_ns = nullptr) const;
  // Hands each entry of an open listing to `take`, the fault plan asked before
  // each read (with `folder`); false, with the reason, when a read failed: a
  // listing cut short is no listing.
  bool ReadEntries(DIR* d, std::string_view folder,
                   const std::function<void(const char*)>& take) const;
  // Whether a lookup since the file layer last cleared this met a folder
  // that is there but could not be read.
  bool unreadable() const { return unreadable_; }
  void set_unreadable(bool unreadable) const { unreadable_ = unreadable; }

  // Whether a listing of the OS folder `dir` is kept.
  bool Keeps(const std::string& dir) const { return folded_.count(dir) != 0; }
  // Counts each folder's listing kept or dropped: while it stands still,
  // what Keeps said of a folder holds.
  unsigned long kept_changes() const { return kept_changes_; }
  // Keeps the listings in step with a change this program made.
  void Changed(const std::string& os_path);
  // Like Changed, for the erase of `name` (an OS path or a name in it) in
  // folder `dir`: a listing current before it (`dir_mtime_before`) loses
  // just the name and takes the folder's time now (-1: unknown).
  void Erased(const std::string& dir, const std::string& name, long long dir_mtime_before,
              long long dir_mtime_now);

 private:
  struct FoldedDir {
    long long mtime_ns = 0;
    std::map<std::string, std::string> by_lower;
    // Lower-case names held by more than one entry.
    std::set<std::string> crowded;
  };
  // Appends `name` to the OS folder *path, in the case the folder holds it.
  void ResolveIn(std::string* path, const std::string& name, Looked* looked) const;
  static void AppendName(std::string* path, std::string_view name);
  // Into *path; each component looked up, or (without `look_up`) as written.
  void MapComponents(std::string_view dos_path, bool look_up, std::string* path,
                     Looked* looked = nullptr) const;
  bool Failed(int error) const;

  std::string work_dir_;
  std::string root_dir_;
  std::map<std::string, std::string> drives_;  // by lower-case letter
  FaultPlan* faults_;
  Failure* failure_;
  mutable bool unreadable_ = false;
  mutable std::map<std::string, FoldedDir> folded_;
  mutable unsigned long kept_changes_ = 0;
  // The folder of the last name mapped, and where it led: the purge maps
  // thousands of names in the Echo folder, which is then resolved once.
  mutable std::string folder_dos_;
  mutable std::string folder_os_;
};

}  // namespace zelvane

#endif  // ZELVANE_FS_DOS_PATH_H_
