// The text of one line held by a record: a view of bytes that outlive it (the
// loaded areas file, which the run keeps until the areas are released).
// Sixteen bytes, so that 8000 records of a loaded file cost no copy of their
// lines.
#ifndef ZELVANE_TEXT_LINE_TEXT_H_
#define ZELVANE_TEXT_LINE_TEXT_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace zelvane {

class LineText {
 public:
  LineText() = default;
  // Refers to `text`, which must outlive this.
  static LineText ViewOf(std::string_view text);

  std::string_view view() const { return {data_, size_}; }
  operator std::string_view() const { return view(); }  // NOLINT(google-explicit-constructor)
  operator std::string() const { return std::string(view()); }  // NOLINT
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::string substr(size_t pos, size_t count = std::string::npos) const {
    return std::string(view().substr(pos, count));
  }

  friend bool operator==(const LineText& a, std::string_view b) { return a.view() == b; }
  friend bool operator!=(const LineText& a, std::string_view b) { return a.view() != b; }

 private:
  const char* data_ = "";
  uint32_t size_ = 0;
};

}  // namespace zelvane

#endif  // ZELVANE_TEXT_LINE_TEXT_H_
