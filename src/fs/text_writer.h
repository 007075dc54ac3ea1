// Writes a text file line by line, each line followed by the chosen line end.
#ifndef ZELVANE_FS_TEXT_WRITER_H_
#define ZELVANE_FS_TEXT_WRITER_H_

#include <string>
#include <string_view>

#include "fs/files.h"
#include "fs/text_lines.h"

namespace zelvane {

class TextWriter {
 public:
  TextWriter() = default;
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;
  ~TextWriter();

  // Creates the file or empties it; never writes through a symbolic link at
  // the name, and never to anything but a regular file.
  bool Create(Files& files, std::string_view dos_path, LineEnd line_end = LineEnd::kCrLf);
  // Creates a file that must not exist yet, readable by this process alone
  // until it has the permission bits, owner and group of `model` (where the
  // process may set them).
  bool CreateNew(Files& files, std::string_view dos_path, std::string_view model);
  bool WriteLine(std::string_view line);
  // Writes the bytes as they are.
  bool Write(std::string_view bytes);
  // Completes the file: flushes, syncs and closes. False when that failed.
  // With Sync::kLater the sync is left to Files::SyncFile, before the file is
  // relied on.
  bool Close(Sync sync = Sync::kNow);
  bool is_open() const { return fd_ >= 0; }

 private:
  bool Flush();

  Files* files_ = nullptr;
  std::string path_;
  std::string buffer_;
  int fd_ = -1;
  bool failed_ = false;
  LineEnd line_end_ = LineEnd::kCrLf;
};

}  // namespace zelvane

#endif  // ZELVANE_FS_TEXT_WRITER_H_
