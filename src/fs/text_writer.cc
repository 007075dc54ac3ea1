#include "fs/text_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "process/write_all.h"

namespace zelvane {
namespace {

// What a TextWriter writes at a time.
constexpr size_t kWriteBlock = 65536;

// Gives `fd` the permission bits, owner and group of `model`; only root may
// give a file away, elsewhere the owner stays ours and the group is tried.
void CopyModeAndOwner(int fd, const struct stat& model) {
  if (::fchown(fd, model.st_uid, model.st_gid) != 0) {
    (void)::fchown(fd, static_cast<uid_t>(-1), model.st_gid);
  }
  ::fchmod(fd, model.st_mode & 07777);
}

}  // namespace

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
  if (fd < 0) return files.Failed(dos_path, errno);
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink > 1) {
    // Another name shares this file; emptying it would empty that one too.
    // The name gets a file of its own instead.
    ::close(fd);
    if (::unlink(os_path.c_str()) != 0) return files.Failed(dos_path, errno);
    fd = ::open(os_path.c_str(), flags | O_EXCL, 0666);
    if (fd < 0) return files.Failed(dos_path, errno);
  }
  errno = 0;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::ftruncate(fd, 0) != 0) {
    int error = errno;
    ::close(fd);
    return files.Failed(dos_path, error);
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
  if (fd < 0) return files.Failed(dos_path, errno);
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
    return files_->Failed(path_, errno);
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
    return files_->Failed(path_, errno);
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
  if (!done) return files_->Failed(path_, error);
  return ok && !failed_;
}

}  // namespace zelvane
