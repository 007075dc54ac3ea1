/*
 * Gathers output in memory and hands it to a file descriptor in blocks of about 64 KiB. A
 * successful Create or CreateNew supplies the descriptor, WriteLine and Write append to the
 * buffer, and Flush empties it whenever the next piece would overflow a block. Close writes the
 * remainder, so the file is complete only once Close has returned true. A failed flush sets
 * failed_, which refuses further writes and makes Close return false until the next creation.
 */
#include "fs/text_writer.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace zelvane {
namespace {

// What a TextWriter writes at a time.
constexpr size_t kWriteBlock = 65536;

}  // namespace

// Text still in the buffer is dropped here, not written.
TextWriter::~TextWriter() {
  if (fd_ >= 0) Files::Close(fd_);
}

bool TextWriter::Create(Files& files, std::string_view dos_path, LineEnd line_end) {
  files_ = &files;
  path_ = std::string(dos_path);
  line_end_ = line_end;
  buffer_.clear();
  failed_ = false;
  if (files.Faulted(FileOp::kCreate, dos_path) || NamesNoFile(dos_path)) return false;
  std::string os_path = files.MapPath(dos_path);
  int fd = Files::CreateAt(AT_FDCWD, os_path, false, 0666);
  if (fd < 0) return files.Failed(dos_path, errno);
  struct stat st;
  if (Files::StatOpen(fd, &st) && S_ISREG(st.st_mode) && st.st_nlink > 1) {
    // Another name shares this file; emptying it would empty that one too.
    // The name gets a file of its own instead.
    Files::Close(fd);
    if (!Files::RemoveAt(AT_FDCWD, os_path)) return files.Failed(dos_path, errno);
    fd = Files::CreateAt(AT_FDCWD, os_path, true, 0666);
    if (fd < 0) return files.Failed(dos_path, errno);
  }
  // A file that is open but not regular fails the check below without setting errno, so zero keeps
  // a stale reason from being reported.
  errno = 0;
  if (!Files::StatOpen(fd, &st) || !S_ISREG(st.st_mode) || !Files::Truncate(fd)) {
    // Saved first, since closing may overwrite errno.
    int error = errno;
    Files::Close(fd);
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
  int fd = Files::CreateAt(AT_FDCWD, os_path, true, 0600);
  if (fd < 0) return files.Failed(dos_path, errno);
  struct stat st;
  // With no model to read, the file keeps the narrow 0600 it was created with.
  if (!NamesNoFile(model) && Files::StatAt(AT_FDCWD, files.MapPath(model), &st, Links::kFollow)) {
    Files::CopyModeAndOwner(fd, os_path, st);
  }
  fd_ = fd;
  buffer_.reserve(kWriteBlock);
  files.Changed(os_path);
  return true;
}

bool TextWriter::Write(std::string_view bytes) {
  if (files_->Faulted(FileOp::kWrite, path_) || fd_ < 0 || failed_) return false;
  // With 65530 bytes held, 10 more would make 65540, so the 65530 go out first. A piece larger
  // than a block is still buffered whole.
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
  bool ok = Files::WriteAll(fd_, buffer_.data(), buffer_.size());
  // Cleared even after a failure, so Close does not write the same bytes again.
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
  // Later steps still run after a failure, but `done` keeps them from replacing its errno.
  if (sync == Sync::kNow && !Files::SyncOpen(fd_) && done) {
    error = errno;
    done = false;
  }
  if (!Files::Close(fd_) && done) {
    error = errno;
    done = false;
  }
  fd_ = -1;
  if (!done) return files_->Failed(path_, error);
  return ok && !failed_;
}

}  // namespace zelvane
