// A folder's entry names held as one block: a listing of tens of thousands of
// names costs their bytes and four more each, not a string object apiece.
#ifndef ZELVANE_FS_NAME_LIST_H_
#define ZELVANE_FS_NAME_LIST_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelvane {

class NameList {
 public:
  size_t size() const { return starts_.size(); }
  bool empty() const { return starts_.empty(); }
  std::string_view operator[](size_t i) const {
    const size_t end = i + 1 < starts_.size() ? starts_[i + 1] : bytes_.size();
    return std::string_view(bytes_).substr(starts_[i], end - starts_[i]);
  }
  void Add(std::string_view name) {
    starts_.push_back(static_cast<uint32_t>(bytes_.size()));
    bytes_.append(name);
  }
  // Empties the list but keeps its storage, for the next listing of a folder
  // of the same size.
  void Clear() {
    bytes_.clear();
    starts_.clear();
  }

 private:
  std::string bytes_;
  std::vector<uint32_t> starts_;
};

}  // namespace zelvane

#endif  // ZELVANE_FS_NAME_LIST_H_
