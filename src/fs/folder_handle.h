// A folder held open, by which the names below it are reached without its
// path: the trash's run folder, whose path a link planted on the way could
// lead elsewhere between two moves (fs/moves makes and uses them); and the
// folder a FileLock holds locked.
#ifndef ZELVANE_FS_FOLDER_HANDLE_H_
#define ZELVANE_FS_FOLDER_HANDLE_H_

#include <string>
#include <utility>

namespace zelvane {

class FolderHandle {
 public:
  FolderHandle() = default;
  ~FolderHandle() { Release(); }
  FolderHandle(const FolderHandle&) = delete;
  FolderHandle& operator=(const FolderHandle&) = delete;
  FolderHandle(FolderHandle&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) {
    other.fd_ = -1;
  }
  FolderHandle& operator=(FolderHandle&& other) noexcept {
    if (this != &other) {
      Release();
      fd_ = other.fd_;
      path_ = std::move(other.path_);
      other.fd_ = -1;
    }
    return *this;
  }

  // Takes over an open folder's descriptor; `path` is its OS path as it was
  // reached, for messages and the fault plan only.
  void Hold(int fd, std::string path) {
    Release();
    fd_ = fd;
    path_ = std::move(path);
  }
  // Closes it (in fs/files.cc, with every system call on a file).
  void Release();
  bool held() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace zelvane

#endif  // ZELVANE_FS_FOLDER_HANDLE_H_
