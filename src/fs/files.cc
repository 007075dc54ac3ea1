#include "fs/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace zelvane {
namespace {

bool LStat(const std::string& path, struct stat* st) { return ::lstat(path.c_str(), st) == 0; }

void SyncDirectory(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The lstat of a path that mapping gave: the mapping's own when it took one,
// errno left as the lstat left it.
bool LStatMapped(const std::string& path, const Looked& looked, struct stat* st) {
  if (!looked.taken) return LStat(path, st);
  if (!looked.there) {
    errno = looked.error;
    return false;
  }
  *st = looked.st;
  return true;
}

// The same for stat: for anything but a link the lstat is the answer.
bool StatMapped(const std::string& path, const Looked& looked, struct stat* st) {
  if (looked.taken && !(looked.there && S_ISLNK(looked.st.st_mode))) {
    return LStatMapped(path, looked, st);
  }
  return ::stat(path.c_str(), st) == 0;
}

// The file a symbolic link finally names; the path itself otherwise.
std::string FollowLinks(const std::string& path, const Looked& looked) {
  struct stat st;
  if (!LStatMapped(path, looked, &st) || !S_ISLNK(st.st_mode)) return path;
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return path;
  return resolved;
}

}  // namespace

Files::Files(std::string work_dir, std::string root_dir, FaultPlan* faults)
    : faults_(faults), paths_(std::move(work_dir), std::move(root_dir), faults, &failure_) {}

Files::~Files() { ReleaseFolder(); }

bool Files::PlanFails(FileOp op, std::string_view dos_path) const {
  if (!faults_->Fails(op, dos_path)) return false;
  failure_ = Failure{0, std::string(dos_path), faults_->error()};
  return true;
}

bool Files::Failed(std::string_view dos_path, int error) const {
  failure_ = Failure{0, std::string(dos_path), error};
  return false;
}

bool Files::PlanFailsLine(std::string_view dos_path, bool at_end, FileOp* op) const {
  *op = FileOp::kEof;
  if (Faulted(*op, dos_path)) return true;
  *op = FileOp::kRead;
  return !at_end && Faulted(*op, dos_path);
}

bool Files::HoldFolder(std::string_view dos_dir) {
  ReleaseFolder();
  if (NamesNoFile(dos_dir)) return false;
  held_os_ = paths_.MapEachComponent(dos_dir);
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

bool Files::InHeldFolder(std::string_view dos_path, std::string* name) const {
  // As MapPath cuts a path into its folder and a name.
  if (held_fd_ < 0) return false;
  const size_t cut = dos_path.find_last_of("\\/");
  if (cut == std::string_view::npos || cut == 0 || cut + 1 >= dos_path.size()) return false;
  const std::string_view last = dos_path.substr(cut + 1);
  if (last == "." || last == ".." || dos_path.substr(0, cut) != held_dos_) return false;
  name->assign(last);
  return true;
}

Files::Found Files::LookUp(std::string_view dos_path, struct stat* st) const {
  paths_.set_unreadable(false);
  Found found;
  // Not there for want of a readable folder: that folder's reason, the name
  // asked for as the file.
  auto unreadable = [&] {
    Failed(dos_path, failure_.error);
    found.error = failure_.error;
    return found;
  };
  if (!InHeldFolder(dos_path, &found.name)) {
    found.at = AT_FDCWD;
    Looked looked;
    found.name = paths_.Map(dos_path, &looked);
    found.dir = DirName(found.name);
    if (paths_.unreadable()) return unreadable();
    found.there = LStatMapped(found.name, looked, st);
    found.error = found.there ? 0 : errno;
    return found;
  }
  // The name as written needs no listing; only a name not there so looks
  // for another case of it.
  found.at = held_fd_;
  found.dir.assign(held_os_);
  found.there = ::fstatat(held_fd_, found.name.c_str(), st, AT_SYMLINK_NOFOLLOW) == 0;
  if (found.there) return found;
  const int exact_error = errno;
  const std::string* folded =
      paths_.FoldedEntry(held_fd_, held_os_, found.name, &found.dir_mtime_ns);
  if (folded == nullptr) {
    if (paths_.unreadable()) return unreadable();
    found.error = exact_error;
    return found;
  }
  found.name.assign(*folded);
  found.there = ::fstatat(held_fd_, found.name.c_str(), st, AT_SYMLINK_NOFOLLOW) == 0;
  found.error = found.there ? 0 : errno;
  return found;
}

bool Files::StatFoundDir(const Found& found, struct stat* st) {
  return found.at == AT_FDCWD ? ::stat(found.dir.c_str(), st) == 0 : ::fstat(found.at, st) == 0;
}

bool Files::FoundAmong(const Found& found, const std::vector<FileId>& ids,
                       const struct stat& st) {
  auto among = [&ids](const struct stat& s) {
    const FileId id{static_cast<uint64_t>(s.st_dev), static_cast<uint64_t>(s.st_ino)};
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  };
  if (among(st)) return true;
  struct stat target;
  return S_ISLNK(st.st_mode) && ::fstatat(found.at, found.name.c_str(), &target, 0) == 0 &&
         among(target);
}

bool IsAmong(const std::vector<FileId>& ids, const Files& files, std::string_view dos_path,
             bool* there) {
  struct stat st {};
  Files::Found found;
  if (!NamesNoFile(dos_path)) found = files.LookUp(dos_path, &st);
  if (there != nullptr) *there = found.there;
  return found.there && Files::FoundAmong(found, ids, st);
}

bool Files::Erase(std::string_view dos_path) { return Erase(dos_path, {}); }

bool Files::Erase(std::string_view dos_path, const std::vector<FileId>& spared) {
  struct stat st;
  Found found;
  bool looked = false;
  if (!spared.empty() && !NamesNoFile(dos_path)) {
    found = LookUp(dos_path, &st);
    looked = true;
    if (found.there && FoundAmong(found, spared, st)) return false;
  }
  if (Faulted(FileOp::kErase, dos_path)) return false;
  if (NamesNoFile(dos_path)) return false;
  if (!looked) found = LookUp(dos_path, &st);
  if (!found.there) return Failed(dos_path, found.error);
  if (S_ISDIR(st.st_mode)) return Failed(dos_path, EISDIR);
  // Only a folder whose listing is kept needs its time before and after, to
  // keep the listing in step: an erase by the name as listed needs neither.
  if (!paths_.Keeps(found.dir)) {
    return ::unlinkat(found.at, found.name.c_str(), 0) == 0 || Failed(dos_path, errno);
  }
  // The folder as the lookup just saw it, or as it is now.
  long long before = found.dir_mtime_ns;
  struct stat dir_st;
  if (before < 0 && StatFoundDir(found, &dir_st)) before = MTimeNs(dir_st);
  if (::unlinkat(found.at, found.name.c_str(), 0) != 0) return Failed(dos_path, errno);
  const long long now = StatFoundDir(found, &dir_st) ? MTimeNs(dir_st) : -1;
  paths_.Erased(found.dir, found.name, before, now);
  return true;
}

bool Files::Replace(std::string_view from, std::string_view to) {
  if (Faulted(FileOp::kRename, to)) return false;
  if (NamesNoFile(from) || NamesNoFile(to)) return false;
  std::string source = MapPath(from);
  Looked looked;
  const std::string mapped = paths_.Map(to, &looked);
  std::string target = FollowLinks(mapped, looked);
  // What the mapping saw of `to` holds for the target only when no link led on.
  if (target != mapped) looked.taken = false;
  struct stat old_st;
  if (StatMapped(target, looked, &old_st)) {
    ::chmod(source.c_str(), old_st.st_mode & 07777);
    // Only root may give a file away; elsewhere the owner simply stays ours.
    if (::chown(source.c_str(), old_st.st_uid, old_st.st_gid) != 0) {
      (void)::chown(source.c_str(), static_cast<uid_t>(-1), old_st.st_gid);
    }
  }
  if (::rename(source.c_str(), target.c_str()) != 0) return Failed(to, errno);
  SyncDirectory(DirName(target));
  Changed(source);
  Changed(target);
  return true;
}

bool Files::StatOf(std::string_view dos_path, struct stat* st) const {
  Looked looked;
  const std::string path = paths_.Map(dos_path, &looked);
  return StatMapped(path, looked, st);
}

bool Files::KeyOf(std::string_view dos_path, FileKey* key) const {
  if (Faulted(FileOp::kStat, dos_path) || NamesNoFile(dos_path)) return false;
  struct stat st;
  if (!StatOf(dos_path, &st)) return Failed(dos_path, errno);
  *key = KeyOfStat(st);
  return true;
}

LockResult Files::Lock(std::string_view dos_path, FileLock* lock) const {
  return Lock(dos_path, lock, lock_wait_ms_);
}

LockResult Files::Lock(std::string_view dos_path, FileLock* lock, int wait_ms) const {
  Failed(dos_path, 0);
  if (NamesNoFile(dos_path)) return LockResult::kNoFile;
  if (Faulted(FileOp::kLockFolder, dos_path)) return FolderOpenFailure(error());
  if (Faulted(FileOp::kLock, dos_path)) return FlockFailure(error());
  // Every name of the file leads to one folder: runs that reach the file by
  // a link, a drive letter or another case meet on one lock.
  Looked looked;
  const std::string path = paths_.Map(dos_path, &looked);
  const std::string dir = DirName(FollowLinks(path, looked));
  int error = 0;
  LockResult result = lock->Take(dir, wait_ms, &error);
  Failed(dos_path, error);
  return result;
}

bool Files::RenameAside(std::string_view from, std::string_view to) {
  return Move(from, to, false, Sync::kNow);
}

bool Files::Rename(std::string_view from, std::string_view to, Sync sync) {
  return Move(from, to, true, sync);
}

bool Files::Move(std::string_view from, std::string_view to, bool over, Sync sync) {
  const std::string_view named = over ? to : from;
  if (Faulted(FileOp::kRename, named)) return false;
  if (NamesNoFile(from) || NamesNoFile(to)) return false;
  const std::string source = MapPath(from);
  const std::string target = MapPath(to);
  if (over) {
    if (::rename(source.c_str(), target.c_str()) != 0) return Failed(named, errno);
  } else {
    // A second name first: it fails when anything stands there already.
    if (::link(source.c_str(), target.c_str()) != 0) return Failed(named, errno);
    if (::unlink(source.c_str()) != 0) return Failed(named, errno);
  }
  if (sync == Sync::kNow) SyncDirectory(DirName(target));
  Changed(source);
  Changed(target);
  return true;
}

bool Files::RemoveOwn(std::string_view dos_path) {
  if (NamesNoFile(dos_path)) return false;
  Looked looked;
  const std::string path = paths_.Map(dos_path, &looked);
  struct stat st;
  if (!LStatMapped(path, looked, &st)) return Failed(dos_path, errno);
  if (S_ISDIR(st.st_mode)) return Failed(dos_path, EISDIR);
  if (::unlink(path.c_str()) != 0) return Failed(dos_path, errno);
  Changed(path);
  return true;
}

bool Files::ReplaceableFile(std::string_view dos_path) const {
  if (NamesNoFile(dos_path)) return false;
  Looked looked;
  const std::string path = paths_.Map(dos_path, &looked);
  struct stat st;
  if (!LStatMapped(path, looked, &st)) return errno == ENOENT || Failed(dos_path, errno);
  // What an open that neither follows a link nor replaces would say.
  if (S_ISLNK(st.st_mode)) return Failed(dos_path, ELOOP);
  if (S_ISDIR(st.st_mode)) return Failed(dos_path, EISDIR);
  if (!S_ISREG(st.st_mode)) return Failed(dos_path, EEXIST);
  return ::access(path.c_str(), W_OK) == 0 || Failed(dos_path, errno);
}

bool Files::SyncFile(std::string_view dos_path) const {
  if (Faulted(FileOp::kSync, dos_path)) return false;
  if (NamesNoFile(dos_path)) return Failed(dos_path, ENOENT);
  const std::string path = MapPath(dos_path);
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Failed(dos_path, errno);
  const bool ok = ::fsync(fd) == 0;
  const int error = errno;
  ::close(fd);
  if (!ok) return Failed(dos_path, error);
  SyncDirectory(DirName(path));
  return true;
}

bool Files::Identify(std::string_view dos_path, Links links, FileId* id) const {
  if (NamesNoFile(dos_path)) return false;
  struct stat st;
  const Found found = LookUp(dos_path, &st);
  if (!found.there) return false;
  if (links == Links::kFollow && S_ISLNK(st.st_mode) &&
      ::fstatat(found.at, found.name.c_str(), &st, 0) != 0) {
    return false;
  }
  id->device = static_cast<uint64_t>(st.st_dev);
  id->inode = static_cast<uint64_t>(st.st_ino);
  return true;
}
bool Files::Identities(std::string_view dos_path, FileId* entry, FileId* target) const {
  if (NamesNoFile(dos_path)) return false;
  struct stat st;
  const Found found = LookUp(dos_path, &st);
  return found.there && FoundIdentities(found, st, entry, target);
}

Files::Presence Files::LookUpIdentities(std::string_view dos_path, FileId* entry,
                                        FileId* target) const {
  if (Faulted(FileOp::kStat, dos_path)) return Presence::kUnknown;
  if (NamesNoFile(dos_path)) return Presence::kAbsent;
  struct stat st;
  const Found found = LookUp(dos_path, &st);
  if (found.there) {
    FoundIdentities(found, st, entry, target);
    return Presence::kThere;
  }
  if (!paths_.unreadable() && NoFolder(found.error)) return Presence::kAbsent;
  Failed(dos_path, found.error);
  return Presence::kUnknown;
}

bool Files::FoundIdentities(const Found& found, const struct stat& lstat_st, FileId* entry,
                            FileId* target) {
  struct stat st = lstat_st;
  *entry = FileId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  if (!S_ISLNK(st.st_mode)) {
    *target = *entry;
  } else if (::fstatat(found.at, found.name.c_str(), &st, 0) == 0) {
    *target = FileId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  }
  return true;
}

std::string Files::NameOnDisk(std::string_view dos_path) const {
  std::string path(dos_path);
  const size_t cut = path.find_last_of("\\/:");
  const size_t start = cut == std::string::npos ? 0 : cut + 1;
  if (NamesNoFile(dos_path) || start >= path.size()) return path;
  Looked looked;
  const std::string os_path = paths_.Map(dos_path, &looked);
  struct stat st;
  if (!LStatMapped(os_path, looked, &st)) return path;
  const std::string found = os_path.substr(os_path.rfind('/') + 1);
  if (found.size() == path.size() - start) path.replace(start, path.size() - start, found);
  return path;
}

bool Files::IsFolder(std::string_view dos_path) const {
  if (NamesNoFile(dos_path)) return false;
  struct stat st;
  if (!StatOf(dos_path, &st)) return Failed(dos_path, errno);
  return S_ISDIR(st.st_mode) || Failed(dos_path, ENOTDIR);
}

bool Files::IsRegularFile(std::string_view dos_path) const {
  if (NamesNoFile(dos_path)) return false;
  struct stat st;
  return LookUp(dos_path, &st).there && S_ISREG(st.st_mode);
}

bool Files::IsFile(std::string_view dos_path) const {
  if (NamesNoFile(dos_path)) return false;
  struct stat st;
  return LookUp(dos_path, &st).there && !S_ISDIR(st.st_mode);
}

bool Files::Stat(std::string_view dos_path, FileStat* stat) const {
  if (NamesNoFile(dos_path)) return false;
  struct stat st;
  if (!StatOf(dos_path, &st) || !S_ISREG(st.st_mode)) return false;
  stat->size = static_cast<long long>(st.st_size);
  stat->mtime = static_cast<long long>(st.st_mtim.tv_sec);
  stat->links = static_cast<long long>(st.st_nlink);
  return true;
}

bool Files::SameFile(std::string_view a, std::string_view b) const {
  Looked la;
  Looked lb;
  const std::string pa = paths_.Map(a, &la);
  const std::string pb = paths_.Map(b, &lb);
  if (pa == pb) return true;
  struct stat sa;
  struct stat sb;
  if (!StatMapped(pa, la, &sa) || !StatMapped(pb, lb, &sb)) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool Files::SameModeAndOwner(std::string_view a, std::string_view b) const {
  if (NamesNoFile(a) || NamesNoFile(b)) return false;
  struct stat sa;
  struct stat sb;
  if (!StatOf(a, &sa) || !StatOf(b, &sb)) return false;
  return (sa.st_mode & 07777) == (sb.st_mode & 07777) && sa.st_uid == sb.st_uid &&
         sa.st_gid == sb.st_gid;
}

bool Files::ListDirectory(std::string_view dos_dir, std::vector<std::string>* names) {
  NameList list;
  const bool listed = ListDirectory(dos_dir, &list);
  names->clear();
  names->reserve(list.size());
  for (size_t i = 0; i < list.size(); ++i) names->emplace_back(list[i]);
  return listed;
}

bool Files::ListDirectory(std::string_view dos_dir, NameList* names) {
  names->Clear();
  paths_.set_unreadable(false);
  if (Faulted(FileOp::kList, dos_dir)) return false;
  if (dos_dir.find('\0') != std::string_view::npos) return false;
  std::string path = dos_dir.empty() ? paths_.root_dir() : MapPath(dos_dir);
  DIR* d = ::opendir(path.c_str());
  if (d == nullptr) {
    // A folder named in another case, looked for in a folder that could not
    // be read, is no answer either; error() keeps that listing's reason.
    if (paths_.unreadable()) return false;
    paths_.set_unreadable(!NoFolder(errno));
    return Failed(dos_dir, errno);
  }
  const bool read = paths_.ReadEntries(d, dos_dir, [names](const char* name) {
    if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) names->Add(name);
  });
  ::closedir(d);
  if (read) return true;
  names->Clear();
  paths_.set_unreadable(true);
  return false;
}

bool Files::AppendLine(std::string_view dos_path, std::string_view line) {
  if (Faulted(FileOp::kOpen, dos_path)) return false;
  if (NamesNoFile(dos_path)) return Failed(dos_path, ENOENT);
  const std::string path = MapPath(dos_path);
  // Non-blocking: a pipe at the name with no reader fails, never hangs the run.
  const int fd = ::open(path.c_str(),
                        O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) return Failed(dos_path, errno);
  Changed(path);
  bool ok = !Faulted(FileOp::kWrite, dos_path);
  if (ok && !line.empty()) {
    const ssize_t n = ::write(fd, line.data(), line.size());
    // A part of a line is no line: said as a failed write.
    ok = n == static_cast<ssize_t>(line.size()) || Failed(dos_path, n < 0 ? errno : EIO);
  }
  if (::close(fd) != 0 && ok) ok = Failed(dos_path, errno);
  return ok;
}

std::string SystemReason(const Files& files) { return SystemReason(files.error()); }

std::string SystemReason(int error) {
  return error == 0 ? "" : std::string(": ") + std::strerror(error);
}

}  // namespace zelvane
