#include "fs/file_buffer.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace zelvane {
namespace {

constexpr size_t kPage = 4096;

// A block from this size on that is about to be filled whole is mapped with
// all its pages at once: the kernel makes them in one go, several times
// faster than one fault at a time as the copy reaches each.
constexpr size_t kMappedFrom = 65536;

char* Allocate(size_t capacity, bool mapped) {
  if (mapped) {
    void* bytes = ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (bytes == MAP_FAILED) throw std::bad_alloc();
    return static_cast<char*>(bytes);
  }
  // aligned_alloc wants a multiple of the alignment.
  void* bytes = std::aligned_alloc(kPage, capacity);
  if (bytes == nullptr) throw std::bad_alloc();
  return static_cast<char*>(bytes);
}

void Free(char* bytes, size_t capacity, bool mapped) {
  if (bytes == nullptr) return;
  if (mapped) {
    ::munmap(bytes, capacity);
  } else {
    std::free(bytes);
  }
}

size_t Rounded(size_t capacity) { return (capacity + kPage - 1) / kPage * kPage; }

}  // namespace

FileBuffer::FileBuffer(FileBuffer&& other) noexcept
    : bytes_(std::exchange(other.bytes_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)),
      mapped_(std::exchange(other.mapped_, false)) {}

FileBuffer& FileBuffer::operator=(FileBuffer&& other) noexcept {
  if (this != &other) {
    Release();
    bytes_ = std::exchange(other.bytes_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    mapped_ = std::exchange(other.mapped_, false);
  }
  return *this;
}

void FileBuffer::Reserve(size_t capacity) { Take(capacity, false); }

void FileBuffer::ReserveToFill(size_t capacity) { Take(capacity, true); }

void FileBuffer::Take(size_t capacity, bool to_fill) {
  size_ = 0;
  if (capacity <= capacity_) return;
  Release();
  capacity = Rounded(capacity);
  const bool mapped = to_fill && capacity >= kMappedFrom;
  bytes_ = Allocate(capacity, mapped);
  capacity_ = capacity;
  mapped_ = mapped;
}

void FileBuffer::Grow(size_t capacity) {
  if (capacity <= capacity_) return;
  capacity = Rounded(capacity);
  char* bytes = Allocate(capacity, false);
  if (size_ > 0) std::memcpy(bytes, bytes_, size_);
  Free(bytes_, capacity_, mapped_);
  bytes_ = bytes;
  capacity_ = capacity;
  mapped_ = false;
}

void FileBuffer::Release() {
  Free(bytes_, capacity_, mapped_);
  mapped_ = false;
  bytes_ = nullptr;
  size_ = 0;
  capacity_ = 0;
}

}  // namespace zelvane
