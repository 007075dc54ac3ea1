#include "text/line_text.h"

#include <cstring>
#include <utility>

namespace zelvane {

LineText LineText::ViewOf(std::string_view text) {
  LineText line;
  line.data_ = text.data();
  line.size_ = static_cast<uint32_t>(text.size());
  return line;
}

LineText::LineText(const std::string& text) { Own(text); }

LineText::LineText(const LineText& other) {
  if (other.owned_) {
    Own(other.view());
  } else {
    data_ = other.data_;
    size_ = other.size_;
  }
}

LineText::LineText(LineText&& other) noexcept
    : data_(std::exchange(other.data_, "")),
      size_(std::exchange(other.size_, 0)),
      owned_(std::exchange(other.owned_, false)) {}

LineText& LineText::operator=(LineText other) noexcept {
  std::swap(data_, other.data_);
  std::swap(size_, other.size_);
  std::swap(owned_, other.owned_);
  return *this;
}

LineText::~LineText() {
  if (owned_) delete[] data_;
}

void LineText::Own(std::string_view text) {
  char* copy = new char[text.size() + 1];
  std::memcpy(copy, text.data(), text.size());
  data_ = copy;
  size_ = static_cast<uint32_t>(text.size());
  owned_ = true;
}

}  // namespace zelvane
