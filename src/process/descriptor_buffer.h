// A buffered stream onto a file descriptor, for the commands' output.
// <iostream> would set up the C++ locales at every start of the program, list
// screen included, at a cost of about a megabyte of memory; this buffer lets
// a stream do so only when a command runs.
#ifndef ZELVANE_PROCESS_DESCRIPTOR_BUFFER_H_
#define ZELVANE_PROCESS_DESCRIPTOR_BUFFER_H_

#include <streambuf>

namespace zelvane {

class DescriptorBuffer : public std::streambuf {
 public:
  explicit DescriptorBuffer(int fd);
  ~DescriptorBuffer() override;
  DescriptorBuffer(const DescriptorBuffer&) = delete;
  DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;
  // The system's reason (an errno value) of the first write that failed; 0
  // while none did, or when the system gave none.
  int error() const { return error_; }

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  // Writes out what is buffered; -1 when the descriptor took not all of it.
  int Drain();

  int fd_;
  int error_ = 0;
  char buffer_[65536];
};

}  // namespace zelvane

#endif  // ZELVANE_PROCESS_DESCRIPTOR_BUFFER_H_
