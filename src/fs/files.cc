/*
 * Carries out file operations on names given as DOS paths: `paths_` maps a name to an OS path,
 * other cases of it included, and the system call is made on that path or, inside a held folder,
 * on the bare name relative to `held_fd_`. An operation that changes a name tells `paths_`
 * afterwards, since a kept listing would otherwise answer for a folder that has moved on. Failures
 * meet in `failure_`, which const methods write too and which `paths_` reaches through a pointer.
 * The static steps further down report through errno alone, so a caller has to read errno before
 * its next call.
 */
#include "fs/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <utility>

#include "fs/folder_handle.h"
#include "process/write_all.h"

#ifdef __linux__
#include <sys/vfs.h>
#endif

namespace zelvane {
namespace {

// How long a lock held by another run is waited for, and how often it is
// tried again meanwhile.
constexpr int kLockWaitMs = 5000;
// Waits of 20 ms within 5000 ms make 250 pauses and so 251 tries when no signal interrupts.
constexpr int kLockRetryMs = 20;

// 1500 ms becomes 1 s and 500000000 ns; the split keeps the nanoseconds below one second, as
// nanosleep demands. An interrupted sleep writes the time left back into `pause`, so the loop
// sleeps only the rest.
void SleepMs(int ms) {
  timespec pause{ms / 1000, (ms % 1000) * 1000000L};
  while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

bool LStat(const std::string& path, struct stat* st) { return ::lstat(path.c_str(), st) == 0; }

// An inode number is unique only within its device, so both are needed. Two hard links to one file
// give equal ids.
FileId IdOf(const struct stat& st) {
  return FileId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

// The lstat of a path that mapping gave: the mapping's own when it took one,
// errno left as the lstat left it.
bool LStatMapped(const std::string& path, const Looked& looked, struct stat* st) {
  if (!looked.taken) return LStat(path, st);
  if (!looked.there) {
    // Callers read errno after a false, so the reason the earlier look met is put back as if the
    // lstat had just failed.
    errno = looked.error;
    return false;
  }
  *st = looked.st;
  return true;
}

// The same for stat: for anything but a link the lstat is the answer.
bool StatMapped(const std::string& path, const Looked& looked, struct stat* st) {
  // A name seen to be missing is missing for stat as well. Only a link, or a name not looked at
  // yet, needs the call.
  if (looked.taken && !(looked.there && S_ISLNK(looked.st.st_mode))) {
    return LStatMapped(path, looked, st);
  }
  return ::stat(path.c_str(), st) == 0;
}

// The file a symbolic link finally names; the path itself otherwise.
std::string FollowLinks(const std::string& path, const Looked& looked) {
  struct stat st;
  if (!LStatMapped(path, looked, &st) || !S_ISLNK(st.st_mode)) return path;
  std::string resolved;
  // A link that leads nowhere cannot be resolved, and the link's own path is then the answer.
  return Files::RealPath(path, &resolved) ? resolved : path;
}

}  // namespace

// `mode_` stays after the look is used or cleared, so this still tells of the last name found. It
// starts as 0, which is no file type.
bool FileLook::regular() const { return S_ISREG(mode_); }

bool FileLook::link() const { return S_ISLNK(mode_); }

// `failure_` is declared ahead of `paths_`, so it exists before its address is handed over and is
// destroyed after its user.
Files::Files(std::string work_dir, std::string root_dir, FaultPlan* faults)
    : faults_(faults), paths_(std::move(work_dir), std::move(root_dir), faults, &failure_) {}

Files::~Files() { ReleaseFolder(); }

// Needs a plan: Faulted and LineFaulted test `faults_` for null before they come here. The plan's
// error may be 0, a failure without a system reason.
bool Files::PlanFails(FileOp op, std::string_view dos_path) const {
  if (!faults_->Fails(op, dos_path)) return false;
  failure_ = Failure{0, std::string(dos_path), faults_->error()};
  return true;
}

// The constant false lets callers write `return Failed(...)` or `ok || Failed(...)`, recording the
// reason and failing in one expression.
bool Files::Failed(std::string_view dos_path, int error) const {
  failure_ = Failure{0, std::string(dos_path), error};
  return false;
}

bool Files::PlanFailsLine(std::string_view dos_path, bool at_end, FileOp* op) const {
  *op = FileOp::kEof;
  // *op is set before each question, so on true it names the operation that failed. At the end of
  // the file there is nothing to read and kRead is not asked.
  if (Faulted(*op, dos_path)) return true;
  *op = FileOp::kRead;
  return !at_end && Faulted(*op, dos_path);
}

// The former folder goes first, so a failure here leaves nothing held rather than the old one.
bool Files::HoldFolder(std::string_view dos_dir) {
  ReleaseFolder();
  if (NamesNoFile(dos_dir)) return false;
  held_os_ = paths_.MapEachComponent(dos_dir);
  // The remembered answer was about the folder held before; resetting the count makes
  // HeldFolderKept ask anew for this one.
  held_kept_changes_ = kNotAsked;
  held_fd_ = OpenFolderAt(AT_FDCWD, held_os_, Links::kFollow);
  if (held_fd_ < 0) return false;
  held_dos_ = std::string(dos_dir);
  return true;
}

void Files::ReleaseFolder() {
  if (held_fd_ >= 0) Close(held_fd_);
  // Every test for a held folder looks at `held_fd_`, so -1 ends the hold, and a second release
  // closes nothing.
  held_fd_ = -1;
  held_dos_.clear();
}

bool Files::InHeldFolder(std::string_view dos_path, std::string* name) const {
  // As MapPath cuts a path into its folder and a name.
  if (held_fd_ < 0) return false;
  const size_t cut = LastSeparator(dos_path);
  if (cut == std::string_view::npos || cut == 0 || cut + 1 >= dos_path.size()) return false;
  const std::string_view last = dos_path.substr(cut + 1);
  // The folder part is compared as text. With `C:\a` held, `C:\a\b.txt` is cut at 4 and gives
  // `b.txt`, while `c:\A\b.txt` does not match and takes the longer way through the mapping, to
  // the same file. "." and ".." stand for folders, not for entries of this one.
  if (last == "." || last == ".." || dos_path.substr(0, cut) != held_dos_) return false;
  name->assign(last);
  return true;
}

// There are two routes: a name outside the held folder is mapped as a whole path, and one inside
// it is tried as written and then in another case. *st is filled only when the result's `there` is
// true, and describes a link itself, not its target.
Files::Found Files::LookUp(std::string_view dos_path, struct stat* st) const {
  // The flag would otherwise still speak of an earlier lookup, and a plain "not there" would be
  // taken for an unreadable folder.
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
  // Its folder is the held one's (DirOf), not copied for each name.
  found.at = held_fd_;
  found.there = ::fstatat(held_fd_, found.name.c_str(), st, AT_SYMLINK_NOFOLLOW) == 0;
  if (found.there) return found;
  // Kept now, because the search for another case can make system calls that overwrite errno.
  const int exact_error = errno;
  const std::string* folded =
      paths_.FoldedEntry(held_fd_, held_os_, found.name, &found.dir_mtime_ns);
  if (folded == nullptr) {
    if (paths_.unreadable()) return unreadable();
    found.error = exact_error;
    return found;
  }
  // From here on the name is the one on disk: asked for `README.TXT` where the folder holds
  // `readme.txt`, an erase has to unlink `readme.txt`. The entry may have gone since it was
  // listed, so it is looked at again.
  found.name.assign(*folded);
  found.there = ::fstatat(held_fd_, found.name.c_str(), st, AT_SYMLINK_NOFOLLOW) == 0;
  found.error = found.there ? 0 : errno;
  return found;
}

bool Files::HeldFolderKept() const {
  if (held_kept_changes_ != paths_.kept_changes()) {
    held_kept_ = paths_.Keeps(held_os_);
    held_kept_changes_ = paths_.kept_changes();
  }
  return held_kept_;
}

// The reference points into `found` or into `held_os_`, so it is good only while that Found lives
// and the same folder is held.
const std::string& Files::DirOf(const Found& found) const {
  return found.at == AT_FDCWD ? found.dir : held_os_;
}

bool Files::StatFoundDir(const Found& found, struct stat* st) {
  return found.at == AT_FDCWD ? ::stat(found.dir.c_str(), st) == 0 : ::fstat(found.at, st) == 0;
}

// A link counts by either identity: with `log.txt` among the ids, a link to `log.txt` is among
// them too. Flag 0 makes the second look follow the link, and one that leads nowhere has only its
// own identity.
bool Files::FoundAmong(const Found& found, const std::vector<FileId>& ids, const struct stat& st) {
  auto among = [&ids](const struct stat& s) {
    return std::find(ids.begin(), ids.end(), IdOf(s)) != ids.end();
  };
  if (among(st)) return true;
  struct stat target;
  return S_ISLNK(st.st_mode) && ::fstatat(found.at, found.name.c_str(), &target, 0) == 0 &&
         among(target);
}

bool IsAmong(const std::vector<FileId>& ids, const Files& files, std::string_view dos_path,
             bool* there) {
  return files.IsAmong(ids, dos_path, there);
}

bool Files::IsAmong(const std::vector<FileId>& ids, std::string_view dos_path, bool* there) const {
  return IsAmong(ids, dos_path, there, nullptr);
}

bool Files::IsAmong(const std::vector<FileId>& ids, std::string_view dos_path, bool* there,
                    FileLook* look) const {
  // Zeroed because a name that NamesNoFile refuses is never looked up, and `st` then stays as it
  // is here.
  struct stat st {};
  Found found;
  if (!NamesNoFile(dos_path)) found = LookUp(dos_path, &st);
  if (there != nullptr) *there = found.there;
  const bool among = found.there && FoundAmong(found, ids, st);
  if (look != nullptr) {
    look->valid_ = found.there;
    if (found.there) {
      look->dos_path_.assign(dos_path);
      look->at_ = found.at;
      // Swapping saves copying two strings for each name of a long walk. It empties `found`, so it
      // has to come after FoundAmong, which may still need the name.
      look->name_.swap(found.name);
      look->dir_.swap(found.dir);
      look->dir_mtime_ns_ = found.dir_mtime_ns;
      look->mode_ = st.st_mode;
      look->mtime_ = static_cast<long long>(st.st_mtime);
      look->device_ = st.st_dev;
      look->inode_ = st.st_ino;
    }
  }
  return among;
}

bool Files::Erase(std::string_view dos_path) { return Erase(dos_path, {}); }

bool Files::Erase(std::string_view dos_path, const std::vector<FileId>& spared) {
  return EraseTelling(dos_path, spared, nullptr) == Erased::kErased;
}

// The order of the tests decides the answer. Spared files are passed over before the plan is
// asked, the plan comes before a refusal of the name, and with nothing spared and no usable look
// it is also asked before the lookup.
Files::Erased Files::EraseTelling(std::string_view dos_path, const std::vector<FileId>& spared,
                                  std::string* os_path, FileLook* look) {
  struct stat st {};
  Found found;
  bool looked = false;
  const bool no_file = NamesNoFile(dos_path);
  // A look in a folder no longer held is no look at that name.
  if (look != nullptr && look->valid_ && look->dos_path_ == dos_path &&
      (look->at_ == AT_FDCWD || look->at_ == held_fd_)) {
    // The swaps below take the names out of the look, so it must not count as valid again.
    look->valid_ = false;
    found.there = true;
    found.at = look->at_;
    found.name.swap(look->name_);
    found.dir.swap(look->dir_);
    found.dir_mtime_ns = look->dir_mtime_ns_;
    // Only the fields read further on, the type and the identity, are filled from the look; the
    // rest of `st` stays zero.
    st.st_mode = look->mode_;
    st.st_dev = look->device_;
    st.st_ino = look->inode_;
    looked = true;
    if (FoundAmong(found, spared, st)) return Erased::kSpared;
  } else if (!spared.empty() && !no_file) {
    found = LookUp(dos_path, &st);
    looked = true;
    if (found.there && FoundAmong(found, spared, st)) return Erased::kSpared;
  }
  if (Faulted(FileOp::kErase, dos_path)) return Erased::kFailed;
  if (no_file) return Erased::kNoFile;
  if (!looked) found = LookUp(dos_path, &st);
  if (!found.there) {
    // An unreadable folder on the way may hide the file, so the caller must not take it for gone.
    const bool unknown = paths_.unreadable();
    Failed(dos_path, found.error);
    return unknown ? Erased::kUnknown : Erased::kNoFile;
  }
  // `st` describes the entry itself, so a link to a folder passes this test and is unlinked as a
  // link. EISDIR is set by hand because systems differ in what unlink says of a folder.
  if (S_ISDIR(st.st_mode)) {
    Failed(dos_path, EISDIR);
    return Erased::kNoFile;
  }
  // Only a folder whose listing is kept needs its time before and after, to
  // keep the listing in step: an erase by the name as listed needs neither.
  const std::string& dir = DirOf(found);
  const bool kept = found.at == AT_FDCWD ? paths_.Keeps(dir) : HeldFolderKept();
  struct stat dir_st;
  // The folder as the lookup just saw it, or as it is now.
  long long before = found.dir_mtime_ns;
  // Taken before the unlink, which itself changes the folder's time. A time the lookup already
  // saw, 0 or more, saves this stat.
  if (kept && before < 0 && StatFoundDir(found, &dir_st)) before = MTimeNs(dir_st);
  if (::unlinkat(found.at, found.name.c_str(), 0) != 0) {
    Failed(dos_path, errno);
    return Erased::kFailed;
  }
  if (kept) {
    // Together with `before` this brackets the unlink; -1 says that the time could not be had.
    const long long now = StatFoundDir(found, &dir_st) ? MTimeNs(dir_st) : -1;
    paths_.Erased(dir, found.name, before, now);
  }
  if (os_path != nullptr) {
    if (found.at == AT_FDCWD) {
      *os_path = found.name;
    } else {
      // A held name has no whole path yet: folder `/w/logs` and name `a.txt` give `/w/logs/a.txt`.
      os_path->assign(dir).append("/").append(found.name);
    }
  }
  return Erased::kErased;
}

bool Files::Replace(std::string_view from, std::string_view to) {
  if (Faulted(FileOp::kRename, to)) return false;
  if (NamesNoFile(from) || NamesNoFile(to)) return false;
  std::string source = MapPath(from);
  Looked looked;
  const std::string mapped = paths_.Map(to, &looked);
  // A rename onto a link would replace the link itself. With `cur` leading to `data/v1`, the
  // rename is aimed at `data/v1`, and `cur` goes on leading there.
  std::string target = FollowLinks(mapped, looked);
  // What the mapping saw of `to` holds for the target only when no link led on.
  if (target != mapped) looked.taken = false;
  struct stat old_st;
  // Done on the source ahead of the rename, so the new file is never seen at the target with other
  // permissions. Where no old file exists, the source keeps its own mode and owner.
  if (StatMapped(target, looked, &old_st)) CopyModeAndOwner(-1, source, old_st);
  if (::rename(source.c_str(), target.c_str()) != 0) return Failed(to, errno);
  // The folder that changed is the one of the final target, which for a link can be another than
  // the link's own.
  SyncFolder(DirName(target), -1, FolderSync::kAfterRename);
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
  // StatOf reports through errno only; here that becomes the kept failure.
  if (!StatOf(dos_path, &st)) return Failed(dos_path, errno);
  *key = KeyOfStat(st);
  return true;
}

LockResult Files::Lock(std::string_view dos_path, FileLock* lock) const {
  return Lock(dos_path, lock, faults_ == nullptr ? kLockWaitMs : faults_->LockWaitMs(kLockWaitMs));
}

LockResult Files::Lock(std::string_view dos_path, FileLock* lock, int wait_ms) const {
  // Clears the reason of an earlier failure, so that kNoFile leaves error() at 0.
  Failed(dos_path, 0);
  if (NamesNoFile(dos_path)) return LockResult::kNoFile;
  // A fault of the plan goes through the same functions that sort real errors, so a test sees the
  // result a real refusal would give.
  if (Faulted(FileOp::kLockFolder, dos_path)) return FolderOpenFailure(error());
  if (Faulted(FileOp::kLock, dos_path)) return FlockFailure(error());
  // Every name of the file leads to one folder: runs that reach the file by
  // a link, a drive letter or another case meet on one lock.
  Looked looked;
  const std::string path = paths_.Map(dos_path, &looked);
  const std::string dir = DirName(FollowLinks(path, looked));
  // A flock belongs to the open descriptor, not to the process. If *lock still held this very
  // folder, the tries below would wait for ourselves until the time ran out.
  lock->Release();
  // The folder is locked, not the file: a lock on the file would stay with the old inode once a
  // rename put another in its place.
  const int fd = OpenFolderAt(AT_FDCWD, dir, Links::kFollow);
  if (fd < 0) {
    Failed(dos_path, errno);
    return FolderOpenFailure(error());
  }
  // A blocking flock has no time limit, hence single tries with pauses. `waited` adds up whole
  // steps: for `wait_ms` 50 the tries come at 0, 20, 40 and 60, and for 0 there is just the first.
  for (int waited = 0;; waited += kLockRetryMs) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      // The descriptor now belongs to *lock and is not closed here; on failure it is closed below.
      lock->Hold(fd);
      return LockResult::kLocked;
    }
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK || waited >= wait_ms) break;
    SleepMs(kLockRetryMs);
  }
  const int failed = errno;
  Close(fd);
  const LockResult result = FlockFailure(failed);
  // A lock held elsewhere is an expected answer, not a system error, so kBusy leaves no reason.
  Failed(dos_path, result == LockResult::kBusy ? 0 : failed);
  return result;
}

bool Files::RenameAside(std::string_view from, std::string_view to) {
  return Move(from, to, false, Sync::kNow);
}

bool Files::Rename(std::string_view from, std::string_view to, Sync sync) {
  return Move(from, to, true, sync);
}

bool Files::Move(std::string_view from, std::string_view to, bool over, Sync sync) {
  // The failure names the file the caller cares for: the one to be replaced, or the one to be put
  // aside.
  const std::string_view named = over ? to : from;
  if (Faulted(FileOp::kRename, named)) return false;
  if (NamesNoFile(from) || NamesNoFile(to)) return false;
  const std::string source = MapPath(from);
  const std::string target = MapPath(to);
  if (over) {
    // No link is followed here, unlike in Replace: a link at `to` is itself replaced.
    if (::rename(source.c_str(), target.c_str()) != 0) return Failed(named, errno);
  } else {
    // A second name first: it fails when anything stands there already.
    if (::link(source.c_str(), target.c_str()) != 0) return Failed(named, errno);
    if (::unlink(source.c_str()) != 0) return Failed(named, errno);
  }
  if (sync == Sync::kNow) SyncFolder(DirName(target), -1, FolderSync::kAfterRename);
  Changed(source);
  Changed(target);
  return true;
}

bool Files::RemoveOwn(std::string_view dos_path) {
  if (NamesNoFile(dos_path)) return false;
  Looked looked;
  const std::string path = paths_.Map(dos_path, &looked);
  struct stat st;
  // The look is at the entry itself and unlink does not follow links either, so of a link only the
  // link goes.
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
  // Nothing at the name is the good case and leaves no failure behind. Any other error, such as a
  // folder that may not be searched, is a refusal.
  if (!LStatMapped(path, looked, &st)) return errno == ENOENT || Failed(dos_path, errno);
  // What an open that neither follows a link nor replaces would say.
  if (S_ISLNK(st.st_mode)) return Failed(dos_path, ELOOP);
  if (S_ISDIR(st.st_mode)) return Failed(dos_path, EISDIR);
  // What is left are pipes, sockets and devices, which a replacement must not take away.
  if (!S_ISREG(st.st_mode)) return Failed(dos_path, EEXIST);
  return ::access(path.c_str(), W_OK) == 0 || Failed(dos_path, errno);
}

bool Files::SyncFile(std::string_view dos_path) const {
  if (Faulted(FileOp::kSync, dos_path)) return false;
  if (NamesNoFile(dos_path)) return Failed(dos_path, ENOENT);
  const std::string path = MapPath(dos_path);
  // Opening to read is enough: fsync writes out the file's data whichever descriptor wrote it.
  const int fd = OpenToRead(path);
  if (fd < 0) return Failed(dos_path, errno);
  const bool ok = SyncOpen(fd);
  // Kept before Close, which can change errno.
  const int error = errno;
  Close(fd);
  if (!ok) return Failed(dos_path, error);
  SyncFolder(DirName(path), -1, FolderSync::kAfterRename);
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
  // Absent needs both: no unreadable folder on the way, and an error that NoFolder accepts.
  // Anything else stays unknown, lest a caller treat a hidden file as gone.
  if (!paths_.unreadable() && NoFolder(found.error)) return Presence::kAbsent;
  Failed(dos_path, found.error);
  return Presence::kUnknown;
}

bool Files::FoundIdentities(const Found& found, const struct stat& lstat_st, FileId* entry,
                            FileId* target) {
  // A copy, since the second look at a link overwrites it while the caller's stat has to stay as
  // it is.
  struct stat st = lstat_st;
  *entry = IdOf(st);
  if (!S_ISLNK(st.st_mode)) {
    *target = *entry;
  } else if (::fstatat(found.at, found.name.c_str(), &st, 0) == 0) {
    *target = IdOf(st);
  }
  // True even for a link that leads nowhere, because the entry exists. *target then keeps what the
  // caller put there.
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
  // A difference in case only keeps the length. For `C:\DOC\README.TXT` the name starts at 7 and
  // has 10 characters, as `readme.txt` has, so the result is `C:\DOC\readme.txt`. With another
  // length the mapping changed more than case, and the path stays as written.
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
  // Links are followed, so a link to a regular file is measured by its target. Failed is not
  // called, so error() after a false need not concern this name.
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
  // Equal paths are enough even when no file exists yet. Different ones need both files to exist,
  // and then links and hard links to one file count as the same.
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
  // The mask keeps the permission, set-id and sticky bits and drops the file type: 0100644 is
  // compared as 0644.
  return (sa.st_mode & 07777) == (sb.st_mode & 07777) && sa.st_uid == sb.st_uid &&
         sa.st_gid == sb.st_gid;
}

bool Files::ListDirectory(std::string_view dos_dir, std::vector<std::string>* names) {
  NameList list;
  const bool listed = ListDirectory(dos_dir, &list);
  // The caller's names are replaced even on failure, and are then empty.
  names->clear();
  names->reserve(list.size());
  for (size_t i = 0; i < list.size(); ++i) names->emplace_back(list[i]);
  return listed;
}

bool Files::ListDirectory(std::string_view dos_dir, NameList* names) {
  names->Clear();
  paths_.set_unreadable(false);
  if (Faulted(FileOp::kList, dos_dir)) return false;
  // The system would end the path at the zero byte and list some other folder.
  if (dos_dir.find('\0') != std::string_view::npos) return false;
  std::string path = dos_dir.empty() ? paths_.root_dir() : MapPath(dos_dir);
  DIR* d = OpenListing(AT_FDCWD, path);
  if (d == nullptr) {
    // A folder named in another case, looked for in a folder that could not
    // be read, is no answer either; error() keeps that listing's reason.
    if (paths_.unreadable()) return false;
    // errno is read here and again on the next line, so nothing that changes it may come between.
    paths_.set_unreadable(!NoFolder(errno));
    return Failed(dos_dir, errno);
  }
  const bool read = paths_.ReadEntries(d, dos_dir, [names](const char* name) {
    if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) names->Add(name);
  });
  CloseListing(d);
  if (read) return true;
  // Part of a listing looks just like a whole one, so the names read so far are dropped.
  names->Clear();
  paths_.set_unreadable(true);
  return false;
}

int Files::OpenToRead(const std::string& os_path, Links links) {
  const int nofollow = links == Links::kKeep ? O_NOFOLLOW : 0;
  return ::open(os_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | nofollow);
}

int Files::CreateAt(int at, const std::string& name, bool exclusive, unsigned mode) {
  const int excl = exclusive ? O_EXCL : 0;
  // There is no O_TRUNC, so a file already there keeps its content until Truncate. The
  // non-blocking open makes a pipe without a reader fail at once, and the process's umask still
  // trims `mode`.
  return ::openat(at, name.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | excl,
                  static_cast<mode_t>(mode));
}

int Files::OpenFolderAt(int at, const std::string& name, Links links) {
  const int nofollow = links == Links::kKeep ? O_NOFOLLOW : 0;
  // O_CLOEXEC matters for Lock too: a child program that inherited the descriptor would keep the
  // folder locked after this process let go.
  return ::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | nofollow);
}

bool Files::MakeFolderAt(int at, const std::string& name, unsigned mode) {
  return ::mkdirat(at, name.c_str(), static_cast<mode_t>(mode)) == 0;
}

bool Files::RemoveAt(int at, const std::string& name, bool folder) {
  return ::unlinkat(at, name.c_str(), folder ? AT_REMOVEDIR : 0) == 0;
}

bool Files::StatAt(int at, const std::string& name, struct stat* st, Links links) {
  return ::fstatat(at, name.c_str(), st, links == Links::kKeep ? AT_SYMLINK_NOFOLLOW : 0) == 0;
}

bool Files::StatOpen(int fd, struct stat* st) { return ::fstat(fd, st) == 0; }

// May give fewer bytes than `size`; 0 means the end of the file.
long long Files::Read(int fd, char* buffer, size_t size) {
  for (;;) {
    const ssize_t n = ::read(fd, buffer, size);
    if (n >= 0 || errno != EINTR) return static_cast<long long>(n);
  }
}

bool Files::WriteAll(int fd, const char* data, size_t size) {
  // The namespace is spelled out because the plain name would find this member instead. Any count
  // short of `size` is a failure.
  return zelvane::WriteAll(fd, data, size) == size;
}

// The write position does not move, so this belongs before the first write; after one, the next
// would leave a gap of zeros at the front.
bool Files::Truncate(int fd) { return ::ftruncate(fd, 0) == 0; }

bool Files::SyncOpen(int fd) { return ::fsync(fd) == 0; }

// Not tried again after a signal: Linux has already freed the descriptor by then, and its number
// may belong to another file.
bool Files::Close(int fd) { return ::close(fd) == 0; }

void Files::CopyModeAndOwner(int fd, const std::string& os_path, const struct stat& model) {
  // For chown an id of -1 means "leave as it is". A refused owner refuses the whole call, so the
  // group is then tried alone.
  const auto keep = static_cast<uid_t>(-1);
  if (fd >= 0) {
    if (::fchown(fd, model.st_uid, model.st_gid) != 0) (void)::fchown(fd, keep, model.st_gid);
    (void)::fchmod(fd, model.st_mode & 07777);
    return;
  }
  if (::chown(os_path.c_str(), model.st_uid, model.st_gid) != 0) {
    (void)::chown(os_path.c_str(), keep, model.st_gid);
  }
  (void)::chmod(os_path.c_str(), model.st_mode & 07777);
}

void Files::CopyTimes(int fd, const struct stat& model) {
  // The order is fixed by futimens: access first, then modification. A write after this would move
  // the modification time again.
  const struct timespec times[2] = {model.st_atim, model.st_mtim};
  (void)::futimens(fd, times);
}

void Files::CopyLinkOwnerAndTimes(int at, const std::string& name, const struct stat& model) {
  (void)::fchownat(at, name.c_str(), model.st_uid, model.st_gid, AT_SYMLINK_NOFOLLOW);
  const struct timespec times[2] = {model.st_atim, model.st_mtim};
  (void)::utimensat(at, name.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

bool Files::ReadLink(const std::string& os_path, size_t size, std::string* text) {
  // One byte more than expected, because readlink cuts a longer text without saying so. For a
  // `size` of 5 the buffer holds 6: a result of 5 is whole, one of 6 shows that the link has
  // grown.
  std::vector<char> link(size + 1);
  const ssize_t n = ::readlink(os_path.c_str(), link.data(), link.size());
  if (n < 0) return false;
  // Longer than its lstat said: changed meanwhile.
  if (static_cast<size_t>(n) >= link.size()) {
    errno = EIO;
    return false;
  }
  text->assign(link.data(), static_cast<size_t>(n));
  return true;
}

bool Files::MakeLinkAt(const std::string& text, int at, const std::string& name) {
  return ::symlinkat(text.c_str(), at, name.c_str()) == 0;
}

bool Files::MoveNoReplace(const std::string& from, int at, const std::string& name) {
  if (::renameat2(AT_FDCWD, from.c_str(), at, name.c_str(), RENAME_NOREPLACE) == 0) return true;
  // These three say that the kernel or the file system lacks this kind of rename, so the other way
  // is tried. Other errors, such as EEXIST, are the answer.
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
  // A second name fails when anything stands there already.
  if (::linkat(AT_FDCWD, from.c_str(), at, name.c_str(), 0) != 0) {
    // File systems without hard links refuse in either of these ways; giving both as EXDEV leaves
    // the caller one case to test for.
    if (errno == EPERM || errno == EOPNOTSUPP) errno = EXDEV;
    return false;
  }
  if (::unlink(from.c_str()) == 0) return true;
  // Both names exist now. The new one is taken away again so that a failed move leaves things as
  // they were, and the reason is kept across that call.
  const int error = errno;
  ::unlinkat(at, name.c_str(), 0);
  errno = error;
  return false;
}

bool Files::ListFolderAt(int fd, const std::string& dir, std::vector<std::string>* names) {
  if (Faulted(FileOp::kList, dir)) return false;
  // The listing takes a descriptor of its own; `fd` stays for the names in it.
  DIR* d = OpenListing(fd, dir);
  if (d == nullptr) return Failed(dir, errno);
  // Names are added to what *names already holds, and those read before a failure stay in it,
  // unlike in ListDirectory.
  const bool read = paths_.ReadEntries(d, dir, [names](const char* name) {
    if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) names->emplace_back(name);
  });
  CloseListing(d);
  // A read cut short is the folder's failure, by its path.
  return read || Failed(dir, failure_.error);
}

bool Files::RealPath(const std::string& path, std::string* real) {
  char resolved[PATH_MAX];
  // Every part of the path has to exist, and on failure *real is left untouched.
  if (::realpath(path.c_str(), resolved) == nullptr) return false;
  real->assign(resolved);
  return true;
}

DIR* Files::OpenListing(int at, const std::string& dir) {
  if (at == AT_FDCWD) return ::opendir(dir.empty() ? "." : dir.c_str());
  // Opening "." anew gives a read position of its own; a duplicate of `at` would share one with
  // it, and a second listing could start at the end.
  const int own = ::openat(at, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (own < 0) return nullptr;
  DIR* d = ::fdopendir(own);
  // On success the listing owns `own`, and closedir closes it. On failure it is still ours to
  // close, with errno kept across the close.
  if (d == nullptr) {
    const int error = errno;
    ::close(own);
    errno = error;
  }
  return d;
}

const char* Files::NextEntry(DIR* listing) {
  // readdir returns null both at the end and on an error, and sets errno only for the error, so
  // clearing it first is what tells them apart.
  errno = 0;
  const dirent* e = ::readdir(listing);
  // The name lies in the listing's own memory and lasts only until the next read or the close, so
  // callers copy it.
  return e == nullptr ? nullptr : e->d_name;
}

void Files::CloseListing(DIR* listing) { ::closedir(listing); }

bool Files::SyncFolder(const std::string& os_dir, int fd, FolderSync how) const {
  const bool checked = how == FolderSync::kChecked;
  if (checked && Faulted(FileOp::kClose, os_dir)) return false;
  // A descriptor that was handed in stays open for its owner.
  if (fd >= 0) return ::fsync(fd) == 0 || (checked && Failed(os_dir, errno));
  const int own = OpenFolderAt(AT_FDCWD, os_dir, Links::kFollow);
  // False either way; `checked` only decides whether the reason is kept.
  if (own < 0) return checked && Failed(os_dir, errno);
  const bool synced = ::fsync(own) == 0;
  const int error = errno;
  ::close(own);
  return synced || (checked && Failed(os_dir, error));
}

void FolderHandle::Release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool KeepsFineTimes(int fd) {
#ifdef __linux__
  struct statfs fs {};
  if (::fstatfs(fd, &fs) != 0) return false;
  // The btrfs number has the top bit of 32 set and would be negative in a signed 32-bit field, so
  // the comparison is made unsigned.
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53UL:      // ext2, ext3, ext4
    case 0x58465342UL:  // xfs
    case 0x9123683EUL:  // btrfs
    case 0x01021994UL:  // tmpfs
    case 0xF2F52010UL:  // f2fs
    case 0x794C7630UL:  // overlay
      return true;
    // A file system not listed counts as coarse, as does one that cannot be asked: the careful
    // answer, since a caller then does not rely on its times.
    default:
      return false;
  }
#else
  (void)fd;
  return false;
#endif
}

bool Files::AppendLine(std::string_view dos_path, std::string_view line) {
  if (Faulted(FileOp::kOpen, dos_path)) return false;
  if (NamesNoFile(dos_path)) return Failed(dos_path, ENOENT);
  const std::string path = MapPath(dos_path);
  // Non-blocking: a pipe at the name with no reader fails, never hangs the run.
  const int fd = ::open(path.c_str(),
                        O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) return Failed(dos_path, errno);
  // The open may have created the name, so the cache is told even if the write then fails.
  Changed(path);
  bool ok = !Faulted(FileOp::kWrite, dos_path);
  if (ok && !line.empty()) {
    // One write with no loop for the rest: a second write could land after another run's line. An
    // empty line writes nothing, though the file is still created.
    const ssize_t n = ::write(fd, line.data(), line.size());
    // A part of a line is no line: said as a failed write.
    ok = n == static_cast<ssize_t>(line.size()) || Failed(dos_path, n < 0 ? errno : EIO);
  }
  // A failed close counts too, but does not overwrite the reason of a write that failed first.
  if (::close(fd) != 0 && ok) ok = Failed(dos_path, errno);
  return ok;
}

std::string SystemReason(const Files& files) { return SystemReason(files.error()); }

std::string SystemReason(int error) {
  // Meant to be put straight behind a message: ENOENT gives ": No such file or directory", and 0
  // adds nothing, not even the colon.
  return error == 0 ? "" : std::string(": ") + std::strerror(error);
}

}  // namespace zelvane
