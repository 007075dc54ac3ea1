#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>

#include "platform/write_all.h"

namespace zelvane {
namespace {

std::string AsciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// No file is named by an empty name, nor by one holding a NUL byte: the OS
// would cut the name there and reach another file.
bool NamesNoFile(std::string_view dos_path) {
  return dos_path.empty() || dos_path.find('\0') != std::string_view::npos;
}

std::string JoinPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

std::string DirName(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// What a reader that compares reads at a time: small enough to stay in the
// processor's cache for the comparison.
constexpr size_t kCompareBlock = 131072;

// The UTF-8 byte-order mark an editor may put before the first line.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// What a TextWriter writes at a time.
constexpr size_t kWriteBlock = 65536;

// Where the line that starts at `pos` ends: its CR or LF, or `end`.
size_t LineStop(const char* text, size_t pos, size_t end) {
  const void* cr = std::memchr(text + pos, '\r', end - pos);
  size_t stop = cr == nullptr ? end : static_cast<size_t>(static_cast<const char*>(cr) - text);
  const void* lf = std::memchr(text + pos, '\n', stop - pos);
  return lf == nullptr ? stop : static_cast<size_t>(static_cast<const char*>(lf) - text);
}

}  // namespace

std::string_view TextLineAt(std::string_view text, size_t* pos, bool* lone_lf) {
  const size_t start = *pos;
  const size_t end = text.size();
  size_t stop = LineStop(text.data(), start, end);
  *pos = stop;
  if (lone_lf != nullptr) *lone_lf = stop < end && text[stop] == '\n';
  if (stop < end) {
    bool lf = text[stop] == '\n';
    ++*pos;
    if (!lf && *pos < end && text[*pos] == '\n') ++*pos;
  }
  return text.substr(start, stop - start);
}

namespace {

bool LStat(const std::string& path, struct stat* st) { return ::lstat(path.c_str(), st) == 0; }

long long MTimeNs(const struct stat& st) {
  return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

FileKey KeyOfStat(const struct stat& st) {
  FileKey key;
  key.device = static_cast<uint64_t>(st.st_dev);
  key.inode = static_cast<uint64_t>(st.st_ino);
  key.size = static_cast<long long>(st.st_size);
  key.mtime_ns = MTimeNs(st);
  key.ctime_ns = static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
  return key;
}

// Gives `fd` the permission bits, owner and group of `model`; only root may
// give a file away, elsewhere the owner stays ours and the group is tried.
void CopyModeAndOwner(int fd, const struct stat& model) {
  if (::fchown(fd, model.st_uid, model.st_gid) != 0) {
    (void)::fchown(fd, static_cast<uid_t>(-1), model.st_gid);
  }
  ::fchmod(fd, model.st_mode & 07777);
}

// Makes a rename in this folder last through a crash. It is best effort: no failure is reported,
// since the rename itself has already happened.
void SyncDirectory(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The file a symbolic link finally names; the path itself otherwise.
std::string FollowLinks(const std::string& path) {
  struct stat st;
  if (!LStat(path, &st) || !S_ISLNK(st.st_mode)) return path;
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return path;
  return resolved;
}

}  // namespace

Files::Files(std::string work_dir, std::string root_dir, FaultPlan* faults)
    : work_dir_(std::move(work_dir)), root_dir_(std::move(root_dir)), faults_(faults) {}

Files::~Files() { ReleaseFolder(); }

bool Files::HoldFolder(std::string_view dos_dir) {
  ReleaseFolder();
  if (NamesNoFile(dos_dir)) return false;
  held_os_ = MapEachComponent(dos_dir);
  held_fd_ = ::open(held_os_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (held_fd_ < 0) return false;
  held_dos_ = std::string(dos_dir);
  return true;
}

void Files::ReleaseFolder() {
  if (held_fd_ >= 0) ::close(held_fd_);
  held_fd_ = -1;
  held_dos_.clear();
}

bool Files::InHeldFolder(std::string_view dos_path) const {
  // As MapPath cuts a path into its folder and a name.
  if (held_fd_ < 0) return false;
  const size_t cut = dos_path.find_last_of("\\/");
  if (cut == std::string_view::npos || cut == 0 || cut + 1 >= dos_path.size()) return false;
  const std::string_view name = dos_path.substr(cut + 1);
  if (name == "." || name == ".." || dos_path.substr(0, cut) != held_dos_) return false;
  found_.name.assign(name);
  return true;
}

void Files::MapDrive(char letter, std::string folder) {
  if (!folder.empty() && folder[0] != '/') folder = JoinPath(work_dir_, folder);
  drives_[AsciiLower(std::string(1, letter))] = std::move(folder);
}

std::string Files::MapPath(std::string_view dos_path) const {
  const size_t cut = dos_path.find_last_of("\\/");
  if (cut == std::string_view::npos || cut == 0 || cut + 1 >= dos_path.size()) {
    return MapEachComponent(dos_path);
  }
  const std::string name(dos_path.substr(cut + 1));
  if (name == "." || name == "..") return MapEachComponent(dos_path);
  const std::string_view folder = dos_path.substr(0, cut);
  // A folder mapped before and still there leads where it led; one stat
  // instead of one lookup for each of its components.
  struct stat st;
  if (folder != folder_dos_ || ::stat(folder_os_.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    folder_os_ = MapEachComponent(folder);
    bool isFolder = ::stat(folder_os_.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    folder_dos_ = isFolder ? std::string(folder) : std::string();
    if (!isFolder) return MapEachComponent(dos_path);
  }
  return ResolveIn(folder_os_, name);
}

void Files::MapAsWritten(std::string_view dos_path, std::string* os_path) const {
  MapComponents(dos_path, false, os_path);
}

std::string Files::MapEachComponent(std::string_view dos_path) const {
  std::string path;
  MapComponents(dos_path, true, &path);
  return path;
}

void Files::MapComponents(std::string_view dos_path, bool look_up, std::string* path) const {
  size_t i = 0;
  path->assign(work_dir_);
  if (!dos_path.empty() && IsSeparator(dos_path[0])) path->assign(root_dir_);
  if (dos_path.size() >= 2 && dos_path[1] == ':') {
    auto drive = drives_.find(AsciiLower(dos_path.substr(0, 1)));
    if (drive != drives_.end()) {
      path->assign(drive->second);
      i = 2;
    }
  }
  while (i < dos_path.size()) {
    while (i < dos_path.size() && IsSeparator(dos_path[i])) ++i;
    size_t start = i;
    while (i < dos_path.size() && !IsSeparator(dos_path[i])) ++i;
    if (i == start) break;
    const std::string_view name = dos_path.substr(start, i - start);
    if (look_up && name != "." && name != "..") {
      *path = ResolveIn(*path, std::string(name));
    } else {
      // As JoinPath joins.
      if (!path->empty() && path->back() != '/') path->push_back('/');
      path->append(name);
    }
  }
}

std::string Files::ResolveIn(const std::string& dir, const std::string& name) const {
  std::string exact = JoinPath(dir, name);
  struct stat st;
  if (LStat(exact, &st)) return exact;
  const std::string* folded = FoldedEntry(AT_FDCWD, dir, name);
  return folded == nullptr ? exact : JoinPath(dir, *folded);
}

namespace {

// Nothing is there to list: the search cannot run, as on DOS. Any other
// failure is a folder that cannot be read.
bool NoFolder(int error) { return error == ENOENT || error == ENOTDIR; }

DIR* OpenListing(int fd, const std::string& dir) {
  if (fd == AT_FDCWD) return ::opendir(dir.empty() ? "." : dir.c_str());
  int own = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (own < 0) return nullptr;
  DIR* d = ::fdopendir(own);
  if (d == nullptr) ::close(own);
  return d;
}

// Hands each entry of an open listing to `take`, the fault plan asked before
// each read (with `folder`); false, with the reason, when a read failed: a
// listing cut short is no listing.
bool ReadEntries(const Files& files, DIR* d, std::string_view folder,
                 const std::function<void(const char*)>& take) {
  for (;;) {
    if (files.Faulted(FileOp::kListEntry, folder)) return false;
    errno = 0;
    const dirent* e = ::readdir(d);
    if (e == nullptr) return errno == 0 || files.Failed(errno);
    take(e->d_name);
  }
}

bool StatDir(int fd, const std::string& dir, struct stat* st) {
  if (fd == AT_FDCWD) return ::stat(dir.empty() ? "." : dir.c_str(), st) == 0;
  return ::fstat(fd, st) == 0;
}

}  // namespace

const std::string* Files::FoldedEntry(int fd, const std::string& dir, const std::string& name,
                                      long long* dir_mtime_ns) const {
  struct stat dir_st;
  if (!StatDir(fd, dir, &dir_st)) return nullptr;
  if (dir_mtime_ns != nullptr) *dir_mtime_ns = MTimeNs(dir_st);
  FoldedDir& folded = folded_[dir];
  if (folded.by_lower.empty() || folded.mtime_ns != MTimeNs(dir_st)) {
    folded.by_lower.clear();
    folded.crowded.clear();
    folded.mtime_ns = MTimeNs(dir_st);
    DIR* d = OpenListing(fd, dir);
    bool read;
    if (d == nullptr) {
      // No folder there holds no entry; any other failure leaves no answer.
      read = NoFolder(errno) || Failed(errno);
    } else {
      read = ReadEntries(*this, d, dir, [&folded](const char* entry) {
        // The first of several case variants wins, in directory order.
        auto added = folded.by_lower.emplace(AsciiLower(entry), entry);
        if (!added.second) folded.crowded.insert(added.first->first);
      });
      ::closedir(d);
    }
    if (!read) {
      folded_.erase(dir);
      unreadable_ = true;
      return nullptr;
    }
  }
  auto it = folded.by_lower.find(AsciiLower(name));
  return it == folded.by_lower.end() ? nullptr : &it->second;
}

bool Files::LookUp(std::string_view dos_path, struct stat* st) const {
  unreadable_ = false;
  if (!InHeldFolder(dos_path)) {
    found_.at = AT_FDCWD;
    found_.name = MapPath(dos_path);
    found_.dir = DirName(found_.name);
    found_.dir_mtime_ns = -1;
    if (!unreadable_) return LStat(found_.name, st);
    errno = error_;
    return false;
  }
  // The name as written needs no listing; only a name not there so looks
  // for another case of it.
  found_.at = held_fd_;
  found_.dir.assign(held_os_);
  found_.dir_mtime_ns = -1;
  if (::fstatat(held_fd_, found_.name.c_str(), st, AT_SYMLINK_NOFOLLOW) == 0) return true;
  const int exact_error = errno;
  const std::string* folded = FoldedEntry(held_fd_, held_os_, found_.name, &found_.dir_mtime_ns);
  if (folded == nullptr) {
    errno = unreadable_ ? error_ : exact_error;
    return false;
  }
  found_.name.assign(*folded);
  return ::fstatat(held_fd_, found_.name.c_str(), st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool Files::StatFoundDir(struct stat* st) const {
  return found_.at == AT_FDCWD ? ::stat(found_.dir.c_str(), st) == 0 : ::fstat(found_.at, st) == 0;
}

void Files::Changed(const std::string& os_path) {
  // Our own change of a folder makes its cached listing stale; drop it so the
  // next lookup reads the folder again.
  folded_.erase(DirName(os_path));
}

void Files::Erased(long long dir_mtime_before) {
  // Erasing file after file in a big folder must not read the folder again
  // for each: a listing that was current before the erase loses just the name.
  auto it = folded_.find(found_.dir);
  if (it == folded_.end()) return;
  FoldedDir& folded = it->second;
  const size_t slash = found_.name.rfind('/');
  std::string key = AsciiLower(
      slash == std::string::npos ? found_.name : std::string_view(found_.name).substr(slash + 1));
  struct stat dir_st;
  if (folded.mtime_ns != dir_mtime_before || folded.crowded.count(key) != 0 ||
      !StatFoundDir(&dir_st)) {
    folded_.erase(it);
    return;
  }
  folded.by_lower.erase(key);
  folded.mtime_ns = MTimeNs(dir_st);
}

bool Files::FoundAmong(const std::vector<FileId>& ids, const struct stat& st) const {
  auto among = [&ids](const struct stat& s) {
    const FileId id{static_cast<uint64_t>(s.st_dev), static_cast<uint64_t>(s.st_ino)};
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  };
  if (among(st)) return true;
  struct stat target;
  return S_ISLNK(st.st_mode) && ::fstatat(found_.at, found_.name.c_str(), &target, 0) == 0 &&
         among(target);
}

bool IsAmong(const std::vector<FileId>& ids, const Files& files, std::string_view dos_path,
             bool* there) {
  struct stat st;
  const bool found = !NamesNoFile(dos_path) && files.LookUp(dos_path, &st);
  if (there != nullptr) *there = found;
  return found && files.FoundAmong(ids, st);
}

bool Files::Erase(std::string_view dos_path) { return Erase(dos_path, {}); }

bool Files::Erase(std::string_view dos_path, const std::vector<FileId>& spared) {
  struct stat st;
  bool looked = false;
  bool there = false;
  int lookup_error = 0;
  if (!spared.empty() && !NamesNoFile(dos_path)) {
    there = LookUp(dos_path, &st);
    lookup_error = errno;
    looked = true;
    if (there && FoundAmong(spared, st)) return false;
  }
  if (Faulted(FileOp::kErase, dos_path)) return false;
  if (NamesNoFile(dos_path)) return false;
  if (!looked) {
    there = LookUp(dos_path, &st);
    lookup_error = errno;
  }
  if (!there) return Failed(lookup_error);
  if (S_ISDIR(st.st_mode)) return Failed(EISDIR);
  // The folder as the lookup just saw it, or as it is now.
  long long before = found_.dir_mtime_ns;
  struct stat dir_st;
  if (before < 0 && StatFoundDir(&dir_st)) before = MTimeNs(dir_st);
  if (::unlinkat(found_.at, found_.name.c_str(), 0) != 0) return Failed(errno);
  Erased(before);
  return true;
}

bool Files::Replace(std::string_view from, std::string_view to) {
  if (Faulted(FileOp::kRename, to)) return false;
  if (NamesNoFile(from) || NamesNoFile(to)) return false;
  std::string source = MapPath(from);
  std::string target = FollowLinks(MapPath(to));
  struct stat old_st;
  if (::stat(target.c_str(), &old_st) == 0) {
    ::chmod(source.c_str(), old_st.st_mode & 07777);
    // Only root may give a file away; elsewhere the owner simply stays ours.
    if (::chown(source.c_str(), old_st.st_uid, old_st.st_gid) != 0) {
      (void)::chown(source.c_str(), static_cast<uid_t>(-1), old_st.st_gid);
    }
  }
  if (::rename(source.c_str(), target.c_str()) != 0) return Failed(errno);
  SyncDirectory(DirName(target));
  Changed(source);
  Changed(target);
  return true;
}

bool Files::KeyOf(std::string_view dos_path, FileKey* key) const {
  if (Faulted(FileOp::kStat, dos_path) || NamesNoFile(dos_path)) return false;
  struct stat st;
  if (::stat(MapPath(dos_path).c_str(), &st) != 0) return Failed(errno);
  *key = KeyOfStat(st);
  return true;
}

LockResult Files::Lock(std::string_view dos_path, FileLock* lock) const {
  error_ = 0;
  if (NamesNoFile(dos_path)) return LockResult::kNoFile;
  if (Faulted(FileOp::kLock, dos_path)) return LockResult::kRefused;
  // Every name of the file leads to one folder: runs that reach the file by
  // a link, a drive letter or another case meet on one lock.
  const std::string dir = DirName(FollowLinks(MapPath(dos_path)));
  int error = 0;
  LockResult result = lock->Take(dir, lock_wait_ms_, &error);
  error_ = error;
  return result;
}

bool Files::RenameAside(std::string_view from, std::string_view to) {
  return Move(from, to, false);
}

bool Files::Rename(std::string_view from, std::string_view to) { return Move(from, to, true); }

bool Files::Move(std::string_view from, std::string_view to, bool over) {
  if (Faulted(FileOp::kRename, over ? to : from)) return false;
  if (NamesNoFile(from) || NamesNoFile(to)) return false;
  const std::string source = MapPath(from);
  const std::string target = MapPath(to);
  if (over) {
    if (::rename(source.c_str(), target.c_str()) != 0) return Failed(errno);
  } else {
    // A second name first: it fails when anything stands there already.
    if (::link(source.c_str(), target.c_str()) != 0) return Failed(errno);
    if (::unlink(source.c_str()) != 0) return Failed(errno);
  }
  SyncDirectory(DirName(target));
  Changed(source);
  Changed(target);
  return true;
}

bool Files::RemoveOwn(std::string_view dos_path) {
  if (NamesNoFile(dos_path)) return false;
  const std::string path = MapPath(dos_path);
  struct stat st;
  if (!LStat(path, &st)) return Failed(errno);
  if (S_ISDIR(st.st_mode)) return Failed(EISDIR);
  if (::unlink(path.c_str()) != 0) return Failed(errno);
  Changed(path);
  return true;
}

bool Files::ReplaceableFile(std::string_view dos_path) const {
  if (NamesNoFile(dos_path)) return false;
  const std::string path = MapPath(dos_path);
  struct stat st;
  if (!LStat(path, &st)) return errno == ENOENT || Failed(errno);
  if (!S_ISREG(st.st_mode)) return Failed(0);
  return ::access(path.c_str(), W_OK) == 0 || Failed(errno);
}

bool Files::Sync(std::string_view dos_path) const {
  if (NamesNoFile(dos_path)) return false;
  std::string path = MapPath(dos_path);
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

bool Files::Exists(std::string_view dos_path) const {
  if (NamesNoFile(dos_path)) return false;
  struct stat st;
  return LookUp(dos_path, &st);
}

bool Files::Identify(std::string_view dos_path, Links links, FileId* id) const {
  if (NamesNoFile(dos_path)) return false;
  struct stat st;
  if (!LookUp(dos_path, &st)) return false;
  if (links == Links::kFollow && S_ISLNK(st.st_mode) &&
      ::fstatat(found_.at, found_.name.c_str(), &st, 0) != 0) {
    return false;
  }
  id->device = static_cast<uint64_t>(st.st_dev);
  id->inode = static_cast<uint64_t>(st.st_ino);
  return true;
}

std::string Files::NameOnDisk(std::string_view dos_path) const {
  std::string path(dos_path);
  const size_t cut = path.find_last_of("\\/:");
  const size_t start = cut == std::string::npos ? 0 : cut + 1;
  if (NamesNoFile(dos_path) || start >= path.size()) return path;
  const std::string os_path = MapPath(dos_path);
  struct stat st;
  if (!LStat(os_path, &st)) return path;
  const std::string found = os_path.substr(os_path.rfind('/') + 1);
  if (found.size() == path.size() - start) path.replace(start, path.size() - start, found);
  return path;
}

bool Files::IsFolder(std::string_view dos_path) const {
  if (NamesNoFile(dos_path)) return false;
  struct stat st;
  if (::stat(MapPath(dos_path).c_str(), &st) != 0) return Failed(errno);
  return S_ISDIR(st.st_mode) || Failed(ENOTDIR);
}

bool Files::IsRegularFile(std::string_view dos_path) const {
  if (NamesNoFile(dos_path)) return false;
  struct stat st;
  return LookUp(dos_path, &st) && S_ISREG(st.st_mode);
}

bool Files::IsFile(std::string_view dos_path) const {
  if (NamesNoFile(dos_path)) return false;
  struct stat st;
  return LookUp(dos_path, &st) && !S_ISDIR(st.st_mode);
}

bool Files::Stat(std::string_view dos_path, FileStat* stat) const {
  struct stat st;
  if (NamesNoFile(dos_path) || ::stat(MapPath(dos_path).c_str(), &st) != 0 ||
      !S_ISREG(st.st_mode)) {
    return false;
  }
  stat->size = static_cast<long long>(st.st_size);
  stat->mtime = static_cast<long long>(st.st_mtim.tv_sec);
  return true;
}

bool Files::SameFile(std::string_view a, std::string_view b) const {
  std::string pa = MapPath(a);
  std::string pb = MapPath(b);
  if (pa == pb) return true;
  struct stat sa;
  struct stat sb;
  if (::stat(pa.c_str(), &sa) != 0 || ::stat(pb.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool Files::ListDirectory(std::string_view dos_dir, std::vector<std::string>* names) {
  names->clear();
  unreadable_ = false;
  if (Faulted(FileOp::kList, dos_dir)) return false;
  if (dos_dir.find('\0') != std::string_view::npos) return false;
  std::string path = dos_dir.empty() ? root_dir_ : MapPath(dos_dir);
  DIR* d = ::opendir(path.c_str());
  if (d == nullptr) {
    // A folder named in another case, looked for in a folder that could not
    // be read, is no answer either; error() keeps that listing's reason.
    if (unreadable_) return false;
    unreadable_ = !NoFolder(errno);
    return Failed(errno);
  }
  const bool read = ReadEntries(*this, d, dos_dir, [names](const char* name) {
    if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) names->push_back(name);
  });
  ::closedir(d);
  if (read) return true;
  names->clear();
  unreadable_ = true;
  return false;
}

std::string SystemReason(const Files& files) {
  return files.error() == 0 ? "" : std::string(": ") + std::strerror(files.error());
}

bool TextReader::Open(Files& files, std::string_view dos_path) {
  files_ = &files;
  path_.assign(dos_path);
  if (files.Faulted(FileOp::kOpen, dos_path) || NamesNoFile(dos_path)) return false;
  // Non-blocking, so that a FIFO at the name cannot hang the open. A name that
  // opens as written is the one MapPath finds; only another needs its lookups.
  const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
  files.MapAsWritten(dos_path, &os_path_);
  int fd = ::open(os_path_.c_str(), flags);
  if (fd < 0) fd = ::open(files.MapPath(dos_path).c_str(), flags);
  if (fd < 0) return files.Failed(errno);
  struct stat st;
  // Not a regular file is a reason of our own: errno stays 0 for it.
  errno = 0;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    int error = errno != 0 || !S_ISDIR(st.st_mode) ? errno : EISDIR;
    ::close(fd);
    return files.Failed(error);
  }
  key_ = KeyOfStat(st);
  ReadAll(fd, static_cast<size_t>(st.st_size));
  ::close(fd);
  begin_ =
      data_.view().substr(0, kByteOrderMark.size()) == kByteOrderMark ? kByteOrderMark.size() : 0;
  end_known_ = false;
  pos_ = 0;
  saw_line_end_ = false;
  line_end_ = LineEnd::kCrLf;
  stop_ = ReadStop::kNone;
  open_ = true;
  return true;
}

void TextReader::ReadAll(int fd, size_t size) {
  // A reader that keeps its storage holds what it read last: it reads through
  // a small block, which the cache keeps close, and compares, and overwrites
  // what it holds only from the first byte that differs.
  const size_t kept = keep_storage_ ? data_.size() : 0;
  same_as_before_ = kept > 0;
  // One block of the file's size and one read, unless it grows meanwhile;
  // the byte beyond the size tells that it did not.
  if (same_as_before_) {
    data_.Grow(size + 1);
    compare_.Reserve(kCompareBlock);
  } else {
    data_.Reserve(size + 1);
  }
  read_error_ = false;
  size_t got = 0;
  for (;;) {
    ssize_t n;
    size_t asked;
    if (same_as_before_) {
      asked = kCompareBlock;
      n = ::read(fd, compare_.data(), asked);
      if (n > 0 &&
          (got + static_cast<size_t>(n) > kept ||
           std::memcmp(data_.data() + got, compare_.data(), static_cast<size_t>(n)) != 0)) {
        same_as_before_ = false;
        data_.set_size(got);
        data_.Grow(got + static_cast<size_t>(n) + 1);
        std::memcpy(data_.data() + got, compare_.data(), static_cast<size_t>(n));
      }
    } else {
      if (got == data_.capacity()) {
        data_.set_size(got);
        data_.Grow(2 * data_.capacity());
      }
      asked = data_.capacity() - got;
      n = ::read(fd, data_.data() + got, asked);
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      read_error_ = true;
      read_errno_ = errno;
      same_as_before_ = false;
    }
    if (n <= 0) break;
    got += static_cast<size_t>(n);
    // A regular file gives less than asked only at its end: no read more to
    // hear that.
    if (static_cast<size_t>(n) < asked) break;
  }
  if (got != kept) same_as_before_ = false;
  data_.set_size(got);
}

bool TextReader::Next(std::string* line) {
  std::string_view view;
  bool ok = NextView(&view);
  line->assign(view);
  return ok;
}

bool TextReader::NextView(std::string_view* line) {
  *line = std::string_view();
  bool at_end = false;
  if (!AtEnd(&at_end)) {
    stop_ = ReadStop::kEndTestFailed;
  } else if (at_end) {
    stop_ = ReadStop::kEnd;
  } else if (!ReadLineView(line)) {
    stop_ = ReadStop::kReadFailed;
  } else {
    stop_ = ReadStop::kNone;
  }
  return stop_ == ReadStop::kNone;
}

size_t TextReader::TextEnd() {
  if (!end_known_) {
    const void* eof = character26_ == Character26::kEndsText
                          ? std::memchr(data_.data(), '\x1a', data_.size())
                          : nullptr;
    end_ = eof == nullptr ? data_.size()
                          : static_cast<size_t>(static_cast<const char*>(eof) - data_.data());
    end_known_ = true;
  }
  return end_;
}

bool TextReader::PassLines(size_t count) {
  if (!files_->has_fault_plan()) {
    stop_ = read_error_ ? ReadStop::kReadFailed : ReadStop::kNone;
    return !read_error_;
  }
  std::string_view line;
  for (size_t n = 0; n < count; ++n) {
    if (!NextView(&line)) return !failed();
  }
  return true;
}

bool TextReader::AtEnd(bool* at_end) {
  if (files_->Faulted(FileOp::kEof, path_) || !open_) return false;
  *at_end = pos_ >= text().size() && !read_error_;
  return true;
}

bool TextReader::ReadLine(std::string* line) {
  std::string_view view;
  bool ok = ReadLineView(&view);
  line->assign(view);
  return ok;
}

bool TextReader::ReadLineView(std::string_view* line) {
  *line = std::string_view();
  if (files_->Faulted(FileOp::kRead, path_) || !open_) return false;
  if (read_error_) return files_->Failed(read_errno_);
  const size_t start = pos_;
  bool lone_lf = false;
  *line = TextLineAt(text(), &pos_, &lone_lf);
  // A last line without a line end tells no style.
  if (start + line->size() >= text().size()) return true;
  if (!saw_line_end_) {
    saw_line_end_ = true;
    line_end_ = lone_lf ? LineEnd::kLf : LineEnd::kCrLf;
  }
  return true;
}

FileBuffer TextReader::TakeText() {
  data_.set_size(TextEnd());
  FileBuffer text = std::move(data_);
  pos_ = 0;
  begin_ = 0;
  end_ = 0;
  end_known_ = true;
  return text;
}

bool TextReader::Close() {
  bool was_open = open_;
  open_ = false;
  pos_ = 0;
  begin_ = 0;
  end_ = 0;
  end_known_ = true;
  if (!keep_storage_) data_.Release();
  if (files_ != nullptr && files_->Faulted(FileOp::kClose, path_)) return false;
  return was_open;
}

TextWriter::~TextWriter() {
  if (fd_ >= 0) ::close(fd_);
}

bool TextWriter::Create(Files& files, std::string_view dos_path, LineEnd line_end) {
  files_ = &files;
  path_ = std::string(dos_path);
  line_end_ = line_end;
  buffer_.clear();
  failed_ = false;
  if (files.Faulted(FileOp::kCreate, dos_path) || NamesNoFile(dos_path)) return false;
  std::string os_path = files.MapPath(dos_path);
  const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int fd = ::open(os_path.c_str(), flags, 0666);
  if (fd < 0) return files.Failed(errno);
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink > 1) {
    // Another name shares this file; emptying it would empty that one too.
    // The name gets a file of its own instead.
    ::close(fd);
    if (::unlink(os_path.c_str()) != 0) return files.Failed(errno);
    fd = ::open(os_path.c_str(), flags | O_EXCL, 0666);
    if (fd < 0) return files.Failed(errno);
  }
  errno = 0;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::ftruncate(fd, 0) != 0) {
    int error = errno;
    ::close(fd);
    return files.Failed(error);
  }
  fd_ = fd;
  buffer_.reserve(kWriteBlock);
  files.Changed(os_path);
  return true;
}

bool TextWriter::CreateNew(Files& files, std::string_view dos_path, std::string_view model) {
  files_ = &files;
  path_ = std::string(dos_path);
  buffer_.clear();
  failed_ = false;
  if (files.Faulted(FileOp::kCreate, dos_path) || NamesNoFile(dos_path)) return false;
  const std::string os_path = files.MapPath(dos_path);
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int fd = ::open(os_path.c_str(), flags, 0600);
  if (fd < 0) return files.Failed(errno);
  struct stat st;
  if (!NamesNoFile(model) && ::stat(files.MapPath(model).c_str(), &st) == 0) {
    CopyModeAndOwner(fd, st);
  }
  fd_ = fd;
  buffer_.reserve(kWriteBlock);
  files.Changed(os_path);
  return true;
}

bool TextWriter::Write(std::string_view bytes) {
  if (files_->Faulted(FileOp::kWrite, path_) || fd_ < 0 || failed_) return false;
  if (!buffer_.empty() && buffer_.size() + bytes.size() > kWriteBlock && !Flush()) {
    failed_ = true;
    return files_->Failed(errno);
  }
  buffer_.append(bytes);
  return true;
}

bool TextWriter::WriteLine(std::string_view line) {
  if (files_->Faulted(FileOp::kWrite, path_) || fd_ < 0 || failed_) return false;
  const std::string_view end = line_end_ == LineEnd::kLf ? "\n" : "\r\n";
  // Whole blocks go out, and the buffer never grows past one (but for a
  // longer line).
  if (!buffer_.empty() && buffer_.size() + line.size() + end.size() > kWriteBlock && !Flush()) {
    failed_ = true;
    return files_->Failed(errno);
  }
  buffer_.append(line);
  buffer_.append(end);
  return true;
}

bool TextWriter::Flush() {
  bool ok = WriteAll(fd_, buffer_.data(), buffer_.size()) == buffer_.size();
  buffer_.clear();
  return ok;
}

bool TextWriter::Close(Sync sync) {
  if (fd_ < 0) return false;
  bool ok = !files_->Faulted(FileOp::kClose, path_);
  // The first failure's reason is the one that counts.
  int error = 0;
  bool done = Flush();
  if (!done) error = errno;
  if (sync == Sync::kNow && ::fsync(fd_) != 0 && done) {
    error = errno;
    done = false;
  }
  if (::close(fd_) != 0 && done) {
    error = errno;
    done = false;
  }
  fd_ = -1;
  if (!done) return files_->Failed(error);
  return ok && !failed_;
}

}  // namespace zelvane
