// The cap on a string: a text holds at most 255 characters, and storing a
// longer one keeps its first 255 (or the destination's smaller capacity).
#ifndef ZELVANE_TEXT_CAPPED_H_
#define ZELVANE_TEXT_CAPPED_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace zelvane {

// The longest text a string holds.
constexpr size_t kMaxString = 255;

// The first `capacity` characters: what a string can hold of a longer text.
inline std::string Capped(std::string_view text, size_t capacity = kMaxString) {
  return std::string(text.substr(0, capacity));
}

}  // namespace zelvane

#endif  // ZELVANE_TEXT_CAPPED_H_
