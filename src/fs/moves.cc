#include "fs/moves.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

#include "fs/dos_path.h"

namespace zelvane {
namespace {

// The trash's folders are its user's alone.
constexpr unsigned kFolderMode = 0700;
constexpr unsigned kCopyMode = 0600;

// Closes a descriptor on every way out.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) Files::Close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) Files::Close(fd_);
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  int get() const { return fd_; }
  // Closes now: a close that fails may be a write that never reached the disk.
  bool Close() { return Files::Close(std::exchange(fd_, -1)); }

 private:
  int fd_;
};

// A link where a folder is expected is no folder: the same reason for both.
int NotAFolder(int error) { return error == ELOOP ? ENOTDIR : error; }

bool SyncFolder(Files& files, const std::string& dir) {
  return files.SyncFolder(dir, -1, Files::FolderSync::kChecked);
}

// The sync of an open folder, asked as that of its path.
bool SyncOpenFolder(Files& files, int fd, const std::string& dir) {
  return files.SyncFolder(dir, fd, Files::FolderSync::kChecked);
}

// Opens the folder `name` directly in `at` (at `path`), never through a link.
int OpenFolderIn(Files& files, int at, const std::string& path, const std::string& name) {
  if (files.Faulted(FileOp::kOpen, path)) return -1;
  const int fd = Files::OpenFolderAt(at, name, Links::kKeep);
  if (fd < 0) files.Failed(path, NotAFolder(errno));
  return fd;
}

// The same, made first where nothing stands.
int OpenOrMakeFolderIn(Files& files, int at, const std::string& path, const std::string& name) {
  const int fd = OpenFolderIn(files, at, path, name);
  if (fd >= 0 || files.error() != ENOENT) return fd;
  if (files.Faulted(FileOp::kCreate, path)) return -1;
  // Made by another meanwhile: the open judges what stands there.
  if (!Files::MakeFolderAt(at, name, kFolderMode) && errno != EEXIST) {
    files.Failed(path, errno);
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
    *path = JoinPath(*path, name);
    // Nothing below may lead out of the held folder.
    if (name == "." || name == "..") {
      files.Failed(*path, EINVAL);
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
    const long long n = Files::Read(in, block.data(), block.size());
    if (n < 0) return files.Failed(to, errno);
    if (n == 0) return true;
    if (files.Faulted(FileOp::kWrite, to)) return false;
    if (!Files::WriteAll(out, block.data(), static_cast<size_t>(n))) return files.Failed(to, errno);
  }
}

// The copy stands for the original: its bits, its owner where the process
// may give it, and its times, so that its age still tells.
void KeepAttributes(int fd, const struct stat& st) {
  Files::CopyModeAndOwner(fd, std::string(), st);
  Files::CopyTimes(fd, st);
}

// A copy to `name` in the open folder `dir`, which is at `dir_path`.
struct Target {
  int dir;
  std::string dir_path;
  std::string name;
  std::string Path() const { return JoinPath(dir_path, name); }
  void Remove() const { Files::RemoveAt(dir, name); }
};

MoveResult CopyRegular(Files& files, const std::string& from, const Target& target) {
  const std::string to = target.Path();
  Fd in(Files::OpenToRead(from, Links::kKeep));
  struct stat st;
  if (in.get() < 0 || !Files::StatOpen(in.get(), &st)) {
    files.Failed(from, errno);
    return MoveResult::kFailed;
  }
  // Changed into a pipe since it was looked at.
  if (!S_ISREG(st.st_mode)) {
    files.Failed(from, EXDEV);
    return MoveResult::kNotRegular;
  }
  if (files.Faulted(FileOp::kCreate, to)) return MoveResult::kFailed;
  Fd out(Files::CreateAt(target.dir, target.name, true, kCopyMode));
  if (out.get() < 0) {
    files.Failed(to, errno);
    return MoveResult::kFailed;
  }
  bool done = CopyData(files, in.get(), out.get(), to);
  if (done) {
    KeepAttributes(out.get(), st);
    done = !files.Faulted(FileOp::kClose, to) &&
           ((Files::SyncOpen(out.get()) && out.Close()) || files.Failed(to, errno));
  }
  done = done && SyncOpenFolder(files, target.dir, target.dir_path);
  if (done) return MoveResult::kMoved;
  target.Remove();
  return MoveResult::kFailed;
}

MoveResult CopyLink(Files& files, const std::string& from, const Target& target,
                    const struct stat& st) {
  std::string text;
  if (!Files::ReadLink(from, static_cast<size_t>(st.st_size), &text)) {
    files.Failed(from, errno);
    return MoveResult::kFailed;
  }
  const std::string to = target.Path();
  if (files.Faulted(FileOp::kCreate, to)) return MoveResult::kFailed;
  if (!Files::MakeLinkAt(text, target.dir, target.name)) {
    files.Failed(to, errno);
    return MoveResult::kFailed;
  }
  Files::CopyLinkOwnerAndTimes(target.dir, target.name, st);
  if (SyncOpenFolder(files, target.dir, target.dir_path)) return MoveResult::kMoved;
  target.Remove();
  return MoveResult::kFailed;
}

MoveResult CopyTo(Files& files, const std::string& from, const Target& target) {
  if (files.Faulted(FileOp::kOpen, from)) return MoveResult::kFailed;
  struct stat st;
  if (!Files::StatAt(AT_FDCWD, from, &st, Links::kKeep)) {
    files.Failed(from, errno);
    return MoveResult::kFailed;
  }
  if (S_ISLNK(st.st_mode)) return CopyLink(files, from, target, st);
  // A pipe or a device has nothing a copy could keep.
  if (!S_ISREG(st.st_mode)) {
    files.Failed(from, EXDEV);
    return MoveResult::kNotRegular;
  }
  return CopyRegular(files, from, target);
}

// The names in an open folder, in name order; false when it cannot be read.
bool NamesIn(Files& files, int fd, const std::string& dir, std::vector<std::string>* names) {
  if (!files.ListFolderAt(fd, dir, names)) return false;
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
  std::vector<Frame> stack;
  stack.push_back(Frame{Fd(), top, {}, 0});
  stack.back().fd = Fd(Files::OpenFolderAt(AT_FDCWD, top, Links::kKeep));
  if (stack.back().fd.get() < 0) {
    return errno == ENOENT || files.Failed(top, NotAFolder(errno));
  }
  if (!NamesIn(files, stack.back().fd.get(), top, &stack.back().names)) return false;
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.next == frame.names.size()) {
      stack.pop_back();
      continue;
    }
    const std::string& name = frame.names[frame.next++];
    std::string path = JoinPath(frame.dir, name);
    struct stat st;
    if (!Files::StatAt(frame.fd.get(), name, &st, Links::kKeep)) {
      return files.Failed(path, errno);
    }
    if (!S_ISDIR(st.st_mode)) {
      paths->push_back(std::move(path));
      continue;
    }
    Frame below{Fd(Files::OpenFolderAt(frame.fd.get(), name, Links::kKeep)), {}, {}, 0};
    if (below.fd.get() < 0) return files.Failed(path, NotAFolder(errno));
    below.dir = std::move(path);
    if (!NamesIn(files, below.fd.get(), below.dir, &below.names)) return false;
    stack.push_back(std::move(below));
  }
  return true;
}

}  // namespace

bool MakeNewFolder(Files& files, const std::string& dir) {
  if (files.Faulted(FileOp::kCreate, dir)) return false;
  if (!Files::MakeFolderAt(AT_FDCWD, dir, kFolderMode)) return files.Failed(dir, errno);
  return SyncFolder(files, DirName(dir));
}

bool MakeFolderChain(Files& files, const std::string& dir) {
  // The folders missing, from `dir` up to the first that is there.
  std::vector<std::string> missing;
  for (std::string at = dir;; at = DirName(at)) {
    struct stat st;
    if (Files::StatAt(AT_FDCWD, at, &st, Links::kFollow)) {
      if (!S_ISDIR(st.st_mode)) return files.Failed(at, ENOTDIR);
      break;
    }
    if (errno != ENOENT) return files.Failed(at, errno);
    missing.push_back(at);
    if (DirName(at) == at) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (!MakeNewFolder(files, *it)) return false;
  }
  return true;
}

bool HoldFolderAt(Files& files, const std::string& dir, FolderHandle* held) {
  if (files.Faulted(FileOp::kOpen, dir)) return false;
  const int fd = Files::OpenFolderAt(AT_FDCWD, dir, Links::kFollow);
  if (fd < 0) return files.Failed(dir, errno);
  held->Hold(fd, dir);
  return true;
}

bool MakeHeldFolder(Files& files, const FolderHandle& in, const std::string& name,
                    FolderHandle* made) {
  const std::string path = JoinPath(in.path(), name);
  if (files.Faulted(FileOp::kCreate, path)) return false;
  if (!Files::MakeFolderAt(in.fd(), name, kFolderMode)) return files.Failed(path, errno);
  const int fd =
      SyncOpenFolder(files, in.fd(), in.path()) ? OpenFolderIn(files, in.fd(), path, name) : -1;
  if (fd < 0) {
    // Only an empty folder goes: never what was put in its place.
    Files::RemoveAt(in.fd(), name, true);
    return false;
  }
  made->Hold(fd, path);
  return true;
}

bool RemoveEmptyFolder(Files& files, const FolderHandle& in, const std::string& name) {
  const std::string path = JoinPath(in.path(), name);
  if (!Files::RemoveAt(in.fd(), name, true)) return files.Failed(path, errno);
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
  if (files.Faulted(FileOp::kRename, from)) {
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
  int error = EXDEV;
  if (!copy) error = Files::MoveNoReplace(from, target.dir, target.name) ? 0 : errno;
  if (error == 0) {
    files.Changed(from);
    // Moved: a folder that then will not sync takes nothing back.
    SyncOpenFolder(files, target.dir, target.dir_path);
    SyncFolder(files, DirName(from));
    return MoveResult::kMoved;
  }
  if (error != EXDEV) {
    files.Failed(from, error);
    return MoveResult::kFailed;
  }
  const MoveResult copied = CopyTo(files, from, target);
  if (copied != MoveResult::kMoved) return copied;
  // The copy is on disk; only now may the original go.
  bool erased = !files.Faulted(FileOp::kErase, from);
  if (erased && !Files::RemoveAt(AT_FDCWD, from)) erased = files.Failed(from, errno);
  if (!erased) {
    const int reason = files.error();
    target.Remove();
    files.Failed(from, reason);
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
  std::string folder;
  if (!Files::RealPath(DirName(path), &folder)) return path;
  return folder == "/" ? "/" + name : folder + "/" + name;
}

}  // namespace zelvane
