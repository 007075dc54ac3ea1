#include "fs/moves.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

#include "fs/dos_path.h"
#include "process/write_all.h"

namespace zelvane {
namespace {

// The trash's folders are its user's alone.
constexpr mode_t kFolderMode = 0700;
constexpr int kFolderOpen = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Closes a descriptor on every way out.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  int get() const { return fd_; }
  int Release() { return std::exchange(fd_, -1); }
  // Closes now: a close that fails may be a write that never reached the disk.
  bool Close() { return ::close(std::exchange(fd_, -1)) == 0; }

 private:
  int fd_;
};

// A link where a folder is expected is no folder: the same reason for both.
int NotAFolder(int error) { return error == ELOOP ? ENOTDIR : error; }

std::string Joined(const std::string& dir, const std::string& name) {
  return dir == "/" ? "/" + name : dir + "/" + name;
}

bool SyncFolder(Files& files, const std::string& dir) {
  if (FileLayer::Faulted(files, FileOp::kClose, dir)) return false;
  Fd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0 || ::fsync(fd.get()) != 0) return FileLayer::Failed(files, dir, errno);
  return true;
}

// The sync of an open folder, asked as that of its path.
bool SyncOpenFolder(Files& files, int fd, const std::string& dir) {
  if (FileLayer::Faulted(files, FileOp::kClose, dir)) return false;
  if (::fsync(fd) != 0) return FileLayer::Failed(files, dir, errno);
  return true;
}

// Opens the folder `name` directly in `at` (at `path`), never through a link.
int OpenFolderIn(Files& files, int at, const std::string& path, const std::string& name) {
  if (FileLayer::Faulted(files, FileOp::kOpen, path)) return -1;
  const int fd = ::openat(at, name.c_str(), kFolderOpen);
  if (fd < 0) FileLayer::Failed(files, path, NotAFolder(errno));
  return fd;
}

// The same, made first where nothing stands.
int OpenOrMakeFolderIn(Files& files, int at, const std::string& path, const std::string& name) {
  const int fd = OpenFolderIn(files, at, path, name);
  if (fd >= 0 || files.error() != ENOENT) return fd;
  if (FileLayer::Faulted(files, FileOp::kCreate, path)) return -1;
  // Made by another meanwhile: the open judges what stands there.
  if (::mkdirat(at, name.c_str(), kFolderMode) != 0 && errno != EEXIST) {
    FileLayer::Failed(files, path, errno);
    return -1;
  }
  if (!SyncOpenFolder(files, at, DirName(path))) return -1;
  return OpenFolderIn(files, at, path, name);
}

// The folder `dir` below `top`, each one on the way reached from the one
// above it and made where missing. Its descriptor: top's own, or one that
// *owned* then holds; *path gets its path.
int OpenBelow(Files& files, const FolderHandle& top, const std::string& dir, Fd* owned,
              std::string* path) {
  *path = top.path();
  int at = top.fd();
  for (size_t start = 0; start < dir.size();) {
    size_t end = dir.find('/', start);
    if (end == std::string::npos) end = dir.size();
    const std::string name = dir.substr(start, end - start);
    start = end + 1;
    if (name.empty()) continue;
    *path = Joined(*path, name);
    // Nothing below may lead out of the held folder.
    if (name == "." || name == "..") {
      FileLayer::Failed(files, *path, EINVAL);
      return -1;
    }
    Fd next(OpenOrMakeFolderIn(files, at, *path, name));
    if (next.get() < 0) return -1;
    *owned = std::move(next);
    at = owned->get();
  }
  return at;
}

bool CopyData(Files& files, int in, int out, const std::string& to) {
  std::vector<char> block(65536);
  for (;;) {
    const ssize_t n = ::read(in, block.data(), block.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FileLayer::Failed(files, to, errno);
    if (n == 0) return true;
    if (FileLayer::Faulted(files, FileOp::kWrite, to)) return false;
    const auto size = static_cast<size_t>(n);
    if (WriteAll(out, block.data(), size) != size) return FileLayer::Failed(files, to, errno);
  }
}

// The copy stands for the original: its bits, its owner where the process
// may give it, and its times, so that its age still tells.
void KeepAttributes(int fd, const struct stat& st) {
  if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
    (void)::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
  }
  ::fchmod(fd, st.st_mode & 07777);
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  ::futimens(fd, times);
}

// A copy to `name` in the open folder `dir`, which is at `dir_path`.
struct Target {
  int dir;
  std::string dir_path;
  std::string name;
  std::string Path() const { return Joined(dir_path, name); }
  void Remove() const { ::unlinkat(dir, name.c_str(), 0); }
};

MoveResult CopyRegular(Files& files, const std::string& from, const Target& target) {
  const std::string to = target.Path();
  Fd in(::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat st;
  if (in.get() < 0 || ::fstat(in.get(), &st) != 0) {
    FileLayer::Failed(files, from, errno);
    return MoveResult::kFailed;
  }
  // Changed into a pipe since it was looked at.
  if (!S_ISREG(st.st_mode)) {
    FileLayer::Failed(files, from, EXDEV);
    return MoveResult::kNotRegular;
  }
  if (FileLayer::Faulted(files, FileOp::kCreate, to)) return MoveResult::kFailed;
  Fd out(::openat(target.dir, target.name.c_str(),
                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (out.get() < 0) {
    FileLayer::Failed(files, to, errno);
    return MoveResult::kFailed;
  }
  bool done = CopyData(files, in.get(), out.get(), to);
  if (done) {
    KeepAttributes(out.get(), st);
    done = !FileLayer::Faulted(files, FileOp::kClose, to) &&
           ((::fsync(out.get()) == 0 && out.Close()) || FileLayer::Failed(files, to, errno));
  }
  done = done && SyncOpenFolder(files, target.dir, target.dir_path);
  if (done) return MoveResult::kMoved;
  target.Remove();
  return MoveResult::kFailed;
}

MoveResult CopyLink(Files& files, const std::string& from, const Target& target,
                    const struct stat& st) {
  std::vector<char> link(static_cast<size_t>(st.st_size) + 1);
  const ssize_t n = ::readlink(from.c_str(), link.data(), link.size());
  if (n < 0 || static_cast<size_t>(n) >= link.size()) {
    FileLayer::Failed(files, from, n < 0 ? errno : EIO);
    return MoveResult::kFailed;
  }
  const std::string to = target.Path();
  if (FileLayer::Faulted(files, FileOp::kCreate, to)) return MoveResult::kFailed;
  const std::string text(link.data(), static_cast<size_t>(n));
  if (::symlinkat(text.c_str(), target.dir, target.name.c_str()) != 0) {
    FileLayer::Failed(files, to, errno);
    return MoveResult::kFailed;
  }
  (void)::fchownat(target.dir, target.name.c_str(), st.st_uid, st.st_gid, AT_SYMLINK_NOFOLLOW);
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  ::utimensat(target.dir, target.name.c_str(), times, AT_SYMLINK_NOFOLLOW);
  if (SyncOpenFolder(files, target.dir, target.dir_path)) return MoveResult::kMoved;
  target.Remove();
  return MoveResult::kFailed;
}

MoveResult CopyTo(Files& files, const std::string& from, const Target& target) {
  if (FileLayer::Faulted(files, FileOp::kOpen, from)) return MoveResult::kFailed;
  struct stat st;
  if (::lstat(from.c_str(), &st) != 0) {
    FileLayer::Failed(files, from, errno);
    return MoveResult::kFailed;
  }
  if (S_ISLNK(st.st_mode)) return CopyLink(files, from, target, st);
  // A pipe or a device has nothing a copy could keep.
  if (!S_ISREG(st.st_mode)) {
    FileLayer::Failed(files, from, EXDEV);
    return MoveResult::kNotRegular;
  }
  return CopyRegular(files, from, target);
}

// 0 when moved; else the reason. EXDEV also where the file system has
// neither a rename that does not replace nor second names: only a copy is
// left then.
int RenameNoReplace(const std::string& from, const Target& target) {
  const char* name = target.name.c_str();
  if (::renameat2(AT_FDCWD, from.c_str(), target.dir, name, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
  // A second name fails when anything stands there already.
  if (::linkat(AT_FDCWD, from.c_str(), target.dir, name, 0) != 0) {
    return errno == EPERM || errno == EOPNOTSUPP ? EXDEV : errno;
  }
  if (::unlink(from.c_str()) == 0) return 0;
  const int error = errno;
  target.Remove();
  return error;
}

// The names in an open folder, in name order; false when it cannot be read.
bool NamesIn(Files& files, int fd, const std::string& dir, std::vector<std::string>* names) {
  if (FileLayer::Faulted(files, FileOp::kList, dir)) return false;
  // The listing takes a descriptor of its own; `fd` stays for the names in it.
  const int own = ::dup(fd);
  DIR* d = own < 0 ? nullptr : ::fdopendir(own);
  if (d == nullptr) {
    const int error = errno;
    if (own >= 0) ::close(own);
    return FileLayer::Failed(files, dir, error);
  }
  errno = 0;
  for (const dirent* e; (e = ::readdir(d)) != nullptr; errno = 0) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names->push_back(name);
  }
  const int error = errno;
  ::closedir(d);
  if (error != 0) return FileLayer::Failed(files, dir, error);
  std::sort(names->begin(), names->end());
  return true;
}

// Every file below `top`, depth first in name order, a folder's files where
// its name stands among them; each folder opened from the one above it.
bool ListFolder(Files& files, const std::string& top, std::vector<std::string>* paths) {
  struct Frame {
    Fd fd;
    std::string dir;
    std::vector<std::string> names;
    size_t next = 0;
  };
  std::vector<Frame> stack(1);
  stack.back().dir = top;
  stack.back().fd = Fd(::open(top.c_str(), kFolderOpen));
  if (stack.back().fd.get() < 0) {
    return errno == ENOENT || FileLayer::Failed(files, top, NotAFolder(errno));
  }
  if (!NamesIn(files, stack.back().fd.get(), top, &stack.back().names)) return false;
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.next == frame.names.size()) {
      stack.pop_back();
      continue;
    }
    const std::string& name = frame.names[frame.next++];
    std::string path = Joined(frame.dir, name);
    struct stat st;
    if (::fstatat(frame.fd.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      return FileLayer::Failed(files, path, errno);
    }
    if (!S_ISDIR(st.st_mode)) {
      paths->push_back(std::move(path));
      continue;
    }
    Frame below;
    below.fd = Fd(::openat(frame.fd.get(), name.c_str(), kFolderOpen));
    if (below.fd.get() < 0) return FileLayer::Failed(files, path, NotAFolder(errno));
    below.dir = std::move(path);
    if (!NamesIn(files, below.fd.get(), below.dir, &below.names)) return false;
    stack.push_back(std::move(below));
  }
  return true;
}

}  // namespace

bool MakeNewFolder(Files& files, const std::string& dir) {
  if (FileLayer::Faulted(files, FileOp::kCreate, dir)) return false;
  if (::mkdir(dir.c_str(), kFolderMode) != 0) return FileLayer::Failed(files, dir, errno);
  return SyncFolder(files, DirName(dir));
}

bool MakeFolderChain(Files& files, const std::string& dir) {
  // The folders missing, from `dir` up to the first that is there.
  std::vector<std::string> missing;
  for (std::string at = dir;; at = DirName(at)) {
    struct stat st;
    if (::stat(at.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return FileLayer::Failed(files, at, ENOTDIR);
      break;
    }
    if (errno != ENOENT) return FileLayer::Failed(files, at, errno);
    missing.push_back(at);
    if (DirName(at) == at) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (!MakeNewFolder(files, *it)) return false;
  }
  return true;
}

bool HoldFolderAt(Files& files, const std::string& dir, FolderHandle* held) {
  if (FileLayer::Faulted(files, FileOp::kOpen, dir)) return false;
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return FileLayer::Failed(files, dir, errno);
  held->Hold(fd, dir);
  return true;
}

bool MakeHeldFolder(Files& files, const FolderHandle& in, const std::string& name,
                    FolderHandle* made) {
  const std::string path = Joined(in.path(), name);
  if (FileLayer::Faulted(files, FileOp::kCreate, path)) return false;
  if (::mkdirat(in.fd(), name.c_str(), kFolderMode) != 0) {
    return FileLayer::Failed(files, path, errno);
  }
  const int fd =
      SyncOpenFolder(files, in.fd(), in.path()) ? OpenFolderIn(files, in.fd(), path, name) : -1;
  if (fd < 0) {
    // Only an empty folder goes: never what was put in its place.
    ::unlinkat(in.fd(), name.c_str(), AT_REMOVEDIR);
    return false;
  }
  made->Hold(fd, path);
  return true;
}

bool RemoveEmptyFolder(Files& files, const FolderHandle& in, const std::string& name) {
  const std::string path = Joined(in.path(), name);
  if (::unlinkat(in.fd(), name.c_str(), AT_REMOVEDIR) != 0) {
    return FileLayer::Failed(files, path, errno);
  }
  return SyncOpenFolder(files, in.fd(), in.path());
}

bool CopyNewInto(Files& files, const std::string& from, const FolderHandle& in,
                 const std::string& name) {
  return CopyTo(files, from, Target{in.fd(), in.path(), name}) == MoveResult::kMoved;
}

MoveResult MoveNoReplaceBelow(Files& files, const std::string& from, const FolderHandle& top,
                              const std::string& below) {
  // Asked first, so that a test may change the trash before the walk.
  bool copy = false;
  if (FileLayer::Faulted(files, FileOp::kRename, from)) {
    // A fault with EXDEV stands for another file system: the copy is tried.
    if (files.error() != EXDEV) return MoveResult::kFailed;
    copy = true;
  }
  const size_t slash = below.rfind('/');
  Fd owned;
  Target target;
  target.dir = OpenBelow(files, top, slash == std::string::npos ? "" : below.substr(0, slash),
                         &owned, &target.dir_path);
  if (target.dir < 0) return MoveResult::kFailed;
  target.name = below.substr(slash + 1);
  const int error = copy ? EXDEV : RenameNoReplace(from, target);
  if (error == 0) {
    files.Changed(from);
    // Moved: a folder that then will not sync takes nothing back.
    SyncOpenFolder(files, target.dir, target.dir_path);
    SyncFolder(files, DirName(from));
    return MoveResult::kMoved;
  }
  if (error != EXDEV) {
    FileLayer::Failed(files, from, error);
    return MoveResult::kFailed;
  }
  const MoveResult copied = CopyTo(files, from, target);
  if (copied != MoveResult::kMoved) return copied;
  // The copy is on disk; only now may the original go.
  bool erased = !FileLayer::Faulted(files, FileOp::kErase, from);
  if (erased && ::unlink(from.c_str()) != 0) erased = FileLayer::Failed(files, from, errno);
  if (!erased) {
    const int reason = files.error();
    target.Remove();
    FileLayer::Failed(files, from, reason);
    return MoveResult::kFailed;
  }
  files.Changed(from);
  SyncFolder(files, DirName(from));
  return MoveResult::kMoved;
}

bool EntriesBelow(Files& files, const std::string& dir, std::vector<std::string>* paths) {
  paths->clear();
  if (ListFolder(files, dir, paths)) return true;
  paths->clear();
  return false;
}

std::string AbsoluteEntryPath(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  char real[PATH_MAX];
  if (::realpath(DirName(path).c_str(), real) == nullptr) return path;
  const std::string folder = real;
  return folder == "/" ? "/" + name : folder + "/" + name;
}

}  // namespace zelvane
