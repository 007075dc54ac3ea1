/*
 * Bytes gather in a fixed block and go to the descriptor when it fills, on a flush or at
 * destruction.
 */
#include "process/descriptor_buffer.h"

#include <cerrno>

#include "process/write_all.h"

namespace zelvane {

DescriptorBuffer::DescriptorBuffer(int fd) : fd_(fd) { setp(buffer_, buffer_ + sizeof buffer_); }

DescriptorBuffer::~DescriptorBuffer() { Drain(); }

DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type c) {
  if (Drain() != 0) return traits_type::eof();
  // The drained block has room again for the character that found it full; eof carries none, so
  // nothing is stored.
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int DescriptorBuffer::sync() { return Drain(); }

int DescriptorBuffer::Drain() {
  const auto size = static_cast<size_t>(pptr() - pbase());
  // Cleared first, so a short write without a system reason records no stale errno.
  errno = 0;
  if (WriteAll(fd_, pbase(), size) != size) {
    if (error_ == 0) error_ = errno;
    return -1;
  }
  setp(buffer_, buffer_ + sizeof buffer_);
  return 0;
}

}  // namespace zelvane
