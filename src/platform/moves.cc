#include "platform/moves.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/dos_path.h"
#include "platform/write_all.h"

namespace zelvane {
namespace {

// Closes a descriptor on every way out.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Closes now: a close that fails may be a write that never reached the disk.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

bool SyncFolder(Files& files, const std::string& dir) {
  if (FileLayer::Faulted(files, FileOp::kClose, dir)) return false;
  Fd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0 || ::fsync(fd.get()) != 0) return FileLayer::Failed(files, dir, errno);
  return true;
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

bool CopyRegular(Files& files, const std::string& from, const std::string& to) {
  Fd in(::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat st;
  if (in.get() < 0 || ::fstat(in.get(), &st) != 0) return FileLayer::Failed(files, from, errno);
  if (FileLayer::Faulted(files, FileOp::kCreate, to)) return false;
  Fd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (out.get() < 0) return FileLayer::Failed(files, to, errno);
  bool done = CopyData(files, in.get(), out.get(), to);
  if (done) {
    KeepAttributes(out.get(), st);
    done = !FileLayer::Faulted(files, FileOp::kClose, to) &&
           ((::fsync(out.get()) == 0 && out.Close()) || FileLayer::Failed(files, to, errno));
  }
  done = done && SyncFolder(files, DirName(to));
  if (!done) ::unlink(to.c_str());
  return done;
}

bool CopyLink(Files& files, const std::string& from, const std::string& to, const struct stat& st) {
  std::vector<char> target(static_cast<size_t>(st.st_size) + 1);
  const ssize_t n = ::readlink(from.c_str(), target.data(), target.size());
  if (n < 0 || static_cast<size_t>(n) >= target.size()) return FileLayer::Failed(files, from, n < 0 ? errno : EIO);
  if (FileLayer::Faulted(files, FileOp::kCreate, to)) return false;
  if (::symlink(std::string(target.data(), static_cast<size_t>(n)).c_str(), to.c_str()) != 0) {
    return FileLayer::Failed(files, to, errno);
  }
  (void)::lchown(to.c_str(), st.st_uid, st.st_gid);
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  ::utimensat(AT_FDCWD, to.c_str(), times, AT_SYMLINK_NOFOLLOW);
  if (SyncFolder(files, DirName(to))) return true;
  ::unlink(to.c_str());
  return false;
}

// 0 when moved; else the reason. EXDEV also where the file system has
// neither a rename that does not replace nor second names: only a copy is
// left then.
int RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
  // A second name fails when anything stands there already.
  if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) != 0) {
    return errno == EPERM || errno == EOPNOTSUPP ? EXDEV : errno;
  }
  if (::unlink(from.c_str()) == 0) return 0;
  const int error = errno;
  ::unlink(to.c_str());
  return error;
}

// The names in one folder, in name order; false when it cannot be read.
bool NamesIn(Files& files, const std::string& dir, std::vector<std::string>* names) {
  if (FileLayer::Faulted(files, FileOp::kList, dir)) return false;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return errno == ENOENT || FileLayer::Failed(files, dir, errno);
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
// its name stands among them.
bool ListFolder(Files& files, const std::string& top, std::vector<std::string>* paths) {
  struct Frame {
    std::string dir;
    std::vector<std::string> names;
    size_t next = 0;
  };
  std::vector<Frame> stack(1);
  stack.back().dir = top;
  if (!NamesIn(files, top, &stack.back().names)) return false;
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.next == frame.names.size()) {
      stack.pop_back();
      continue;
    }
    std::string path = frame.dir;
    path.append("/").append(frame.names[frame.next++]);
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return FileLayer::Failed(files, path, errno);
    if (!S_ISDIR(st.st_mode)) {
      paths->push_back(path);
      continue;
    }
    Frame below;
    below.dir = path;
    if (!NamesIn(files, path, &below.names)) return false;
    stack.push_back(std::move(below));
  }
  return true;
}

}  // namespace

bool MakeNewFolder(Files& files, const std::string& dir) {
  if (FileLayer::Faulted(files, FileOp::kCreate, dir)) return false;
  if (::mkdir(dir.c_str(), 0777) != 0) return FileLayer::Failed(files, dir, errno);
  return SyncFolder(files, DirName(dir));
}

bool RemoveEmptyFolder(Files& files, const std::string& dir) {
  if (::rmdir(dir.c_str()) != 0) return FileLayer::Failed(files, dir, errno);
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

bool CopyNew(Files& files, const std::string& from, const std::string& to) {
  if (FileLayer::Faulted(files, FileOp::kOpen, from)) return false;
  struct stat st;
  if (::lstat(from.c_str(), &st) != 0) return FileLayer::Failed(files, from, errno);
  if (S_ISLNK(st.st_mode)) return CopyLink(files, from, to, st);
  // A pipe or a device has nothing a copy could keep.
  if (!S_ISREG(st.st_mode)) return FileLayer::Failed(files, from, EXDEV);
  return CopyRegular(files, from, to);
}

bool MoveNoReplace(Files& files, const std::string& from, const std::string& to) {
  int error;
  if (FileLayer::Faulted(files, FileOp::kRename, from)) {
    // A fault with EXDEV stands for another file system: the copy is tried.
    if (files.error() != EXDEV) return false;
    error = EXDEV;
  } else {
    error = RenameNoReplace(from, to);
  }
  if (error == 0) {
    files.Changed(from);
    // Moved: a folder that then will not sync takes nothing back.
    SyncFolder(files, DirName(to));
    SyncFolder(files, DirName(from));
    return true;
  }
  if (error != EXDEV) return FileLayer::Failed(files, from, error);
  if (!CopyNew(files, from, to)) return false;
  // The copy is on disk; only now may the original go.
  bool erased = !FileLayer::Faulted(files, FileOp::kErase, from);
  if (erased && ::unlink(from.c_str()) != 0) erased = FileLayer::Failed(files, from, errno);
  if (!erased) {
    const int reason = files.error();
    ::unlink(to.c_str());
    return FileLayer::Failed(files, from, reason);
  }
  files.Changed(from);
  SyncFolder(files, DirName(from));
  return true;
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
