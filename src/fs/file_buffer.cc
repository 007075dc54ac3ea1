#include "fs/file_buffer.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace zelvane {
namespace {

constexpr size_t kPage = 4096;

// A block from this size on that is about to be filled whole has all its
// pages made at once: the kernel makes them in one go, several times faster
// than one fault at a time as the copy reaches each.
constexpr size_t kMadeWholeFrom = 65536;

char* Allocate(size_t capacity) {
  // aligned_alloc wants a multiple of the alignment.
  void* bytes = std::aligned_alloc(kPage, capacity);
  if (bytes == nullptr) throw std::bad_alloc();
  return static_cast<char*>(bytes);
}

size_t Rounded(size_t capacity) { return (capacity + kPage - 1) / kPage * kPage; }

}  // namespace

FileBuffer::FileBuffer(FileBuffer&& other) noexcept
    : bytes_(std::exchange(other.bytes_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

FileBuffer& FileBuffer::operator=(FileBuffer&& other) noexcept {
  if (this != &other) {
    Release();
    bytes_ = std::exchange(other.bytes_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

void FileBuffer::Reserve(size_t capacity) {
  size_ = 0;
  if (capacity <= capacity_) return;
  Release();
  capacity = Rounded(capacity);
  bytes_ = Allocate(capacity);
  capacity_ = capacity;
}

void FileBuffer::ReserveToFill(size_t capacity) {
  const bool anew = capacity > capacity_;
  Reserve(capacity);
#ifdef MADV_POPULATE_WRITE
  // A kernel that does not know the advice makes the pages as they are
  // reached, as without it.
  if (anew && capacity_ >= kMadeWholeFrom) (void)::madvise(bytes_, capacity_, MADV_POPULATE_WRITE);
#endif
}

void FileBuffer::Grow(size_t capacity) {
  if (capacity <= capacity_) return;
  capacity = Rounded(capacity);
  char* bytes = Allocate(capacity);
  if (size_ > 0) std::memcpy(bytes, bytes_, size_);
  std::free(bytes_);
  bytes_ = bytes;
  capacity_ = capacity;
}

void FileBuffer::Release() {
  std::free(bytes_);
  bytes_ = nullptr;
  size_ = 0;
  capacity_ = 0;
}

}  // namespace zelvane
