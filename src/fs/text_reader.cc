#include "fs/text_reader.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "fs/file_trust.h"
#include "fs/files.h"

namespace zelvane {
namespace {

// What a reader that compares reads at a time: small enough to stay in the
// processor's cache for the comparison.
constexpr size_t kCompareBlock = 131072;
// What a reader that only compares reads at a time: a block this small is
// found in memory the process already has, where a bigger one would be
// made anew, page by page, for a single pass over the file.
constexpr size_t kHoldsBlock = 16384;

}  // namespace

bool TextReader::Open(Files& files, std::string_view dos_path) {
  files_ = &files;
  path_.assign(dos_path);
  key_trusted_ = false;
  // Before the open: a change made while the file is read is later than this.
  read_ns_ = CoarseNowNs();
  if (files.Faulted(FileOp::kOpen, dos_path) || NamesNoFile(dos_path)) return false;
  // Non-blocking, so that a FIFO at the name cannot hang the open. A name that
  // opens as written is the one MapPath finds; only another needs its lookups.
  files.MapAsWritten(dos_path, &os_path_);
  int fd = Files::OpenToRead(os_path_);
  if (fd < 0) fd = Files::OpenToRead(files.MapPath(dos_path));
  if (fd < 0) return files.Failed(dos_path, errno);
  struct stat st;
  // Not a regular file is a reason of our own: errno stays 0 for it.
  errno = 0;
  if (!Files::StatOpen(fd, &st) || !S_ISREG(st.st_mode)) {
    int error = errno != 0 || !S_ISDIR(st.st_mode) ? errno : EISDIR;
    Files::Close(fd);
    return files.Failed(dos_path, error);
  }
  key_ = KeyOfStat(st);
  ReadAll(fd, static_cast<size_t>(st.st_size));
  // Only a reader that reads its file again asks whether it is unchanged:
  // the look after the read is for it alone.
  key_trusted_ = keep_storage_ && KeyTrusted(fd);
  // All there is has been read: a failed close of the reading descriptor,
  // one of the plan's included, loses nothing and is passed over.
  (void)files.Faulted(FileOp::kClose, dos_path);
  Files::Close(fd);
  begin_ = TextStart(data_.view());
  end_known_ = false;
  pos_ = 0;
  stop_ = Stop::kNone;
  open_ = true;
  return true;
}

bool TextReader::Holds(Files& files, std::string_view dos_path, std::string_view bytes) {
  expected_ = &bytes;
  const bool same = Open(files, dos_path) && same_as_before_;
  expected_ = nullptr;
  Close();
  return same;
}

void TextReader::ReadAll(int fd, size_t size) {
  if (expected_ != nullptr) {
    CompareAll(fd);
    return;
  }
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
    data_.ReserveToFill(size + 1);
  }
  read_error_ = false;
  size_t got = 0;
  for (;;) {
    long long n;
    size_t asked;
    if (same_as_before_) {
      asked = kCompareBlock;
      n = Files::Read(fd, compare_.data(), asked);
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
      n = Files::Read(fd, data_.data() + got, asked);
    }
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

void TextReader::CompareAll(int fd) {
  const std::string_view expected = *expected_;
  data_.set_size(0);
  read_error_ = false;
  same_as_before_ = false;
  compare_.Reserve(kHoldsBlock);
  size_t got = 0;
  for (;;) {
    const long long n = Files::Read(fd, compare_.data(), kHoldsBlock);
    if (n < 0) {
      read_error_ = true;
      read_errno_ = errno;
    }
    if (n <= 0) break;
    if (got + static_cast<size_t>(n) > expected.size() ||
        std::memcmp(expected.data() + got, compare_.data(), static_cast<size_t>(n)) != 0) {
      return;
    }
    got += static_cast<size_t>(n);
    if (static_cast<size_t>(n) < kHoldsBlock) break;
  }
  same_as_before_ = !read_error_ && got == expected.size();
}

bool TextReader::KeyTrusted(int fd) const {
  struct stat after;
  return !read_error_ && Files::StatOpen(fd, &after) && KeyOfStat(after) == key_ &&
         KeepsFineTimes(fd);
}

bool TextReader::Unchanged() {
  // Settled is judged here, not at the read: it may need the clock's tick,
  // which takes a few milliseconds to watch, and most reads are never asked.
  if (!key_trusted_ || !SettledBefore(key_, read_ns_) || CoarseNowNs() < read_ns_) return false;
  switch (files_->AnswerStat(path_)) {
    case StatAnswer::kFails:
      return false;
    case StatAnswer::kUnchanged:
      return true;
    case StatAnswer::kAsIs:
      break;
  }
  // By the name the open would take.
  struct stat st;
  files_->MapAsWritten(path_, &os_path_);
  if (!Files::StatAt(AT_FDCWD, os_path_, &st, Links::kFollow) &&
      !Files::StatAt(AT_FDCWD, files_->MapPath(path_), &st, Links::kFollow)) {
    return false;
  }
  return KeyOfStat(st) == key_;
}

bool TextReader::NextView(std::string_view* line) {
  *line = std::string_view();
  const bool at_end = pos_ >= text().size() && !read_error_;
  FileOp op;
  if (files_->LineFaulted(path_, at_end, &op)) {
    stop_ = op == FileOp::kEof ? Stop::kEndTestFailed : Stop::kReadFailed;
  } else if (!open_) {
    stop_ = Stop::kEndTestFailed;
  } else if (at_end) {
    stop_ = Stop::kEnd;
  } else if (read_error_) {
    stop_ = Stop::kReadFailed;
    files_->Failed(path_, read_errno_);
  } else {
    stop_ = Stop::kNone;
    *line = TextLineAt(text(), &pos_);
  }
  return stop_ == Stop::kNone;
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
  std::string_view line;
  for (size_t n = files_->LinesThePlanAsks(count); n > 0; --n) {
    if (!NextView(&line)) return !failed();
  }
  stop_ = read_error_ ? Stop::kReadFailed : Stop::kNone;
  return !read_error_;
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
  return was_open;
}

}  // namespace zelvane
