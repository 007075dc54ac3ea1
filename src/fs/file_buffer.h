// The block of memory a whole file is read into: one allocation of the file's
// size, aligned to the page and kept from read to read where that is wanted.
// The kernel copies into a block aligned like its page cache several times
// faster than into one that is not.
#ifndef ZELVANE_FS_FILE_BUFFER_H_
#define ZELVANE_FS_FILE_BUFFER_H_

#include <cstddef>
#include <string_view>

namespace zelvane {

class FileBuffer {
 public:
  FileBuffer() = default;
  FileBuffer(FileBuffer&& other) noexcept;
  FileBuffer& operator=(FileBuffer&& other) noexcept;
  FileBuffer(const FileBuffer&) = delete;
  FileBuffer& operator=(const FileBuffer&) = delete;
  ~FileBuffer() { Release(); }

  // Room for `capacity` bytes, what it held dropped; keeps a block that is
  // big enough already. Throws std::bad_alloc when memory ran out.
  void Reserve(size_t capacity);
  // The same, for a block the caller is about to fill whole.
  void ReserveToFill(size_t capacity);
  // Room for `capacity` bytes, what it held kept.
  void Grow(size_t capacity);
  // Gives the memory back.
  void Release();

  char* data() { return bytes_; }
  const char* data() const { return bytes_; }
  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  void set_size(size_t size) { size_ = size; }
  std::string_view view() const { return {bytes_, size_}; }

 private:
  char* bytes_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace zelvane

#endif  // ZELVANE_FS_FILE_BUFFER_H_
