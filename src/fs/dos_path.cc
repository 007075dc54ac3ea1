#include "fs/dos_path.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <utility>

#include "fs/file_key.h"
#include "fs/files.h"

namespace zelvane {
namespace {

std::string AsciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool StatDir(int fd, const std::string& dir, struct stat* st) {
  if (fd == AT_FDCWD) return Files::StatAt(AT_FDCWD, dir.empty() ? "." : dir, st, Links::kFollow);
  return Files::StatOpen(fd, st);
}

bool IsFolder(const std::string& path, struct stat* st) {
  return Files::StatAt(AT_FDCWD, path, st, Links::kFollow) && S_ISDIR(st->st_mode);
}

// Where the next "/./" from `from` starts, npos when there is none. By the
// points, which a path has fewer of than slashes: a command prints one path
// for each file it erased.
size_t DotFolderAt(std::string_view path, size_t from) {
  for (size_t at = path.find('.', from); at != std::string_view::npos;
       at = path.find('.', at + 1)) {
    if (at > 0 && path[at - 1] == '/' && at + 1 < path.size() && path[at + 1] == '/') return at - 1;
  }
  return std::string_view::npos;
}

}  // namespace

bool NamesNoFile(std::string_view dos_path) {
  return dos_path.empty() || dos_path.find('\0') != std::string_view::npos;
}

bool NoFolder(int error) { return error == ENOENT || error == ENOTDIR; }

std::string JoinPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

std::string WithoutDotFolders(std::string path) {
  for (size_t at = 0; (at = DotFolderAt(path, at)) != std::string::npos;) path.erase(at, 2);
  return path;
}

bool HasDotFolders(std::string_view path) { return DotFolderAt(path, 0) != std::string_view::npos; }

std::string LastName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::string DirName(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

DosPaths::DosPaths(std::string work_dir, std::string root_dir, FaultPlan* faults, Failure* failure)
    : work_dir_(std::move(work_dir)),
      root_dir_(std::move(root_dir)),
      faults_(faults),
      failure_(failure) {}

bool DosPaths::Failed(int error) const {
  failure_->file.clear();
  failure_->error = error;
  return false;
}

void DosPaths::MapDrive(char letter, std::string folder) {
  if (!folder.empty() && folder[0] != '/') folder = JoinPath(work_dir_, folder);
  drives_[AsciiLower(std::string(1, letter))] = std::move(folder);
}

std::string DosPaths::Map(std::string_view dos_path, Looked* looked) const {
  if (looked != nullptr) looked->taken = false;
  const size_t cut = LastSeparator(dos_path);
  if (cut == std::string_view::npos || cut == 0 || cut + 1 >= dos_path.size()) {
    return MapEachComponent(dos_path, looked);
  }
  const std::string name(dos_path.substr(cut + 1));
  if (name == "." || name == "..") return MapEachComponent(dos_path, looked);
  const std::string_view folder = dos_path.substr(0, cut);
  // A folder mapped before and still there leads where it led; one stat
  // instead of one lookup for each of its components.
  struct stat st;
  if (folder != folder_dos_ || !IsFolder(folder_os_, &st)) {
    folder_os_ = MapEachComponent(folder);
    bool is_folder = IsFolder(folder_os_, &st);
    folder_dos_ = is_folder ? std::string(folder) : std::string();
    if (!is_folder) return MapEachComponent(dos_path, looked);
  }
  std::string path;
  path.reserve(folder_os_.size() + 1 + name.size());
  path.assign(folder_os_);
  ResolveIn(&path, name, looked);
  return path;
}

void DosPaths::MapAsWritten(std::string_view dos_path, std::string* os_path) const {
  MapComponents(dos_path, false, os_path);
}

std::string DosPaths::MapEachComponent(std::string_view dos_path, Looked* looked) const {
  std::string path;
  MapComponents(dos_path, true, &path, looked);
  return path;
}

void DosPaths::MapComponents(std::string_view dos_path, bool look_up, std::string* path,
                             Looked* looked) const {
  // Only the last step's lstat is of the path given.
  Looked step;
  if (looked == nullptr) looked = &step;
  looked->taken = false;
  size_t i = 0;
  const std::string* start_dir = &work_dir_;
  if (!dos_path.empty() && IsSeparator(dos_path[0])) start_dir = &root_dir_;
  if (dos_path.size() >= 2 && dos_path[1] == ':') {
    auto drive = drives_.find(AsciiLower(dos_path.substr(0, 1)));
    if (drive != drives_.end()) {
      start_dir = &drive->second;
      i = 2;
    }
  }
  // Room for the whole path at once: each component is appended in place.
  path->reserve(start_dir->size() + 1 + dos_path.size());
  path->assign(*start_dir);
  while (i < dos_path.size()) {
    while (i < dos_path.size() && IsSeparator(dos_path[i])) ++i;
    size_t start = i;
    while (i < dos_path.size() && !IsSeparator(dos_path[i])) ++i;
    if (i == start) break;
    const std::string_view name = dos_path.substr(start, i - start);
    looked->taken = false;
    if (look_up && name != "." && name != "..") {
      ResolveIn(path, std::string(name), looked);
    } else {
      AppendName(path, name);
    }
  }
}

// As JoinPath joins.
void DosPaths::AppendName(std::string* path, std::string_view name) {
  if (!path->empty() && path->back() != '/') path->push_back('/');
  path->append(name);
}

void DosPaths::ResolveIn(std::string* path, const std::string& name, Looked* looked) const {
  const size_t dir_end = path->size();
  AppendName(path, name);
  Looked here;
  if (looked == nullptr) looked = &here;
  looked->there = Files::StatAt(AT_FDCWD, *path, &looked->st, Links::kKeep);
  looked->error = looked->there ? 0 : errno;
  looked->taken = true;
  if (looked->there) return;
  const std::string* folded = FoldedEntry(AT_FDCWD, path->substr(0, dir_end), name);
  // Another case of the name is another path, not yet looked at.
  if (folded == nullptr) return;
  looked->taken = false;
  path->replace(path->size() - name.size(), name.size(), *folded);
}

bool DosPaths::ReadEntries(DIR* d, std::string_view folder,
                           const std::function<void(const char*)>& take) const {
  for (;;) {
    if (faults_ != nullptr && faults_->Fails(FileOp::kListEntry, folder)) {
      *failure_ = Failure{0, std::string(folder), faults_->error()};
      return false;
    }
    const char* name = Files::NextEntry(d);
    if (name == nullptr) return errno == 0 || Failed(errno);
    take(name);
  }
}

const std::string* DosPaths::FoldedEntry(int fd, const std::string& dir, const std::string& name,
                                         long long* dir_mtime_ns) const {
  struct stat dir_st;
  if (!StatDir(fd, dir, &dir_st)) return nullptr;
  if (dir_mtime_ns != nullptr) *dir_mtime_ns = MTimeNs(dir_st);
  const auto made = folded_.try_emplace(dir);
  if (made.second) ++kept_changes_;
  FoldedDir& folded = made.first->second;
  if (folded.by_lower.empty() || folded.mtime_ns != MTimeNs(dir_st)) {
    folded.by_lower.clear();
    folded.crowded.clear();
    folded.mtime_ns = MTimeNs(dir_st);
    DIR* d = Files::OpenListing(fd, dir);
    bool read;
    if (d == nullptr) {
      // No folder there holds no entry; any other failure leaves no answer.
      read = NoFolder(errno) || Failed(errno);
    } else {
      read = ReadEntries(d, dir, [&folded](const char* entry) {
        // The first of several case variants wins, in directory order.
        auto added = folded.by_lower.emplace(AsciiLower(entry), entry);
        if (!added.second) folded.crowded.insert(added.first->first);
      });
      Files::CloseListing(d);
    }
    if (!read) {
      folded_.erase(dir);
      ++kept_changes_;
      unreadable_ = true;
      return nullptr;
    }
  }
  auto it = folded.by_lower.find(AsciiLower(name));
  return it == folded.by_lower.end() ? nullptr : &it->second;
}

void DosPaths::Changed(const std::string& os_path) {
  // Our own change of a folder makes its cached listing stale; drop it so the
  // next lookup reads the folder again.
  if (folded_.erase(DirName(os_path)) != 0) ++kept_changes_;
}

void DosPaths::Erased(const std::string& dir, const std::string& name, long long dir_mtime_before,
                      long long dir_mtime_now) {
  // Erasing file after file in a big folder must not read the folder again
  // for each: a listing that was current before the erase loses just the name.
  auto it = folded_.find(dir);
  if (it == folded_.end()) return;
  FoldedDir& folded = it->second;
  const size_t slash = name.rfind('/');
  std::string key =
      AsciiLower(slash == std::string::npos ? name : std::string_view(name).substr(slash + 1));
  if (folded.mtime_ns != dir_mtime_before || folded.crowded.count(key) != 0 || dir_mtime_now < 0) {
    folded_.erase(it);
    ++kept_changes_;
    return;
  }
  folded.by_lower.erase(key);
  folded.mtime_ns = dir_mtime_now;
}

}  // namespace zelvane
