// Reads a text file whole, in one read when it is opened, then gives its
// lines: a line ends at CR, at CR LF or at a lone LF; a UTF-8 byte-order mark
// at the start is no part of the first line. Lines come back whole, however
// long.
#ifndef ZELVANE_FS_TEXT_READER_H_
#define ZELVANE_FS_TEXT_READER_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "fs/file_buffer.h"
#include "fs/file_key.h"
#include "fs/text_lines.h"

namespace zelvane {

class Files;

// What a character 26 is to a TextReader. A control file's text ends at it, as
// DOS editors wrote them; in the areas file it is an ordinary byte, so that a
// stray one hides no line after it from the loader, the purge or a copy.
enum class Character26 { kEndsText, kOrdinary };

class TextReader {
 public:
  explicit TextReader(Character26 character26 = Character26::kEndsText)
      : character26_(character26) {}
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  // Fails for an empty name, a missing file and anything but a regular file.
  bool Open(Files& files, std::string_view dos_path);
  // Whether the file holds exactly `bytes`, opened as Open opens it but read
  // through the small block only, never whole: a compare of a big file then
  // costs no second block of its size. Leaves the reader closed.
  bool Holds(Files& files, std::string_view dos_path, std::string_view bytes);
  // The next line, which stays in the reader's buffer and is valid until the
  // next Open or Close; false at the end of the text or when the read failed
  // (the fault plan's end test or read of a line among the failures), which
  // failed() then tells, the reason in the Failure of its Files.
  bool NextView(std::string_view* line);
  // Goes on over `count` lines (to the end of the text for npos), for a
  // caller that judged the whole text() at once: false when the read failed,
  // which failed() tells. It costs nothing; only a fault plan is asked about
  // each line, as NextView asks.
  bool PassLines(size_t count);
  // Whether the last line asked for failed rather than ended the text.
  bool failed() const { return stop_ == Stop::kEndTestFailed || stop_ == Stop::kReadFailed; }
  // Whether that failure was the test for the text's end (a control file
  // gives no result code for it), not the read of a line.
  bool end_test_failed() const { return stop_ == Stop::kEndTestFailed; }
  // The lines again from the first, of the text as the open read it: a
  // second pass that costs no read (a fault plan is asked about each line
  // again).
  void Rewind() {
    pos_ = 0;
    stop_ = Stop::kNone;
  }

  bool Close();
  // Keeps the buffer's storage, and what it holds, over Close, for a reader
  // that opens one file again and again without allocating each time; it
  // then also tells whether the file held what it held the last time, and
  // may tell that by the file's key alone (Unchanged).
  void KeepStorage() { keep_storage_ = true; }
  bool same_as_before() const { return same_as_before_; }
  // Reads into this block's memory from the next Open on, where it is big
  // enough: memory the process holds already costs no page faults.
  void UseStorage(FileBuffer block) { data_ = std::move(block); }
  // The block read, to its text's end, to be kept beyond Close: the views of
  // its lines stay valid for as long as the returned block lives.
  FileBuffer TakeText();
  // The text the lines are taken from, while the file is open: after a
  // byte-order mark, up to a character 26 where that ends the text.
  std::string_view text() { return std::string_view(data_.data(), TextEnd()).substr(begin_); }
  // Every byte read, while the file is open: a byte-order mark, a character
  // 26 and what follows it included, for a copy that keeps the file as it is.
  std::string_view bytes() const { return data_.view(); }

  bool is_open() const { return open_; }
  // Where the next line starts in text(): the bytes before it are the lines
  // read so far, each with its line end.
  size_t pos() const { return pos_; }
  // The file's key when it was opened.
  const FileKey& key() const { return key_; }
  // Whether the file, by the name the last Open read, still holds what that
  // read gave, told by its key alone: true only for a reader that keeps its
  // storage, when that read kept a key it may trust (the same before and
  // after the read, on a file system with fine times, last changed well
  // before the read), the clock has not gone back since, and the file's key
  // by that name now is the same. False: read it.
  bool Unchanged();

 private:
  // Where the text ends: found only when first asked for.
  size_t TextEnd();
  // Reads the open file, of `size` bytes as it was opened, into data_.
  void ReadAll(int fd, size_t size);
  // For Holds: compares the open file with *expected_, keeping nothing of it.
  void CompareAll(int fd);
  // Whether key_ may stand for what the read of `fd` just gave, once its
  // times are found settled.
  bool KeyTrusted(int fd) const;

  Files* files_ = nullptr;
  std::string path_;
  std::string os_path_;
  Character26 character26_;
  FileBuffer data_;
  FileBuffer compare_;
  FileKey key_;
  // Whether key_ stands for the content read, and when that read started.
  bool key_trusted_ = false;
  long long read_ns_ = 0;
  bool same_as_before_ = false;
  // Where the text starts in data_: past a byte-order mark.
  size_t begin_ = 0;
  // In text().
  size_t pos_ = 0;
  size_t end_ = 0;
  bool end_known_ = false;
  bool open_ = false;
  bool read_error_ = false;
  int read_errno_ = 0;
  bool keep_storage_ = false;
  // Set by Holds while it reads: what the read is compared with.
  const std::string_view* expected_ = nullptr;
  // Why the last NextView gave no line.
  enum class Stop { kNone, kEnd, kEndTestFailed, kReadFailed };
  Stop stop_ = Stop::kNone;
};

}  // namespace zelvane

#endif  // ZELVANE_FS_TEXT_READER_H_
