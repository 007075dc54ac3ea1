// A character set's text as code points and back, one character at a time,
// through the C library's iconv.
#ifndef ZELVANE_CODEC_CODEC_H_
#define ZELVANE_CODEC_CODEC_H_

#include <memory>
#include <string>
#include <string_view>

namespace zelvane {

// What a byte sequence that a set cannot decode stands for.
constexpr char32_t kNoCharacter = 0xFFFFFFFF;

class Codec {
 public:
  // `set` as iconv names it; a set iconv does not know decodes nothing.
  explicit Codec(const std::string& set);

  bool known() const { return decoder_ != nullptr; }
  // The character that starts at `*pos`, and `*pos` past it; kNoCharacter,
  // and `*pos` one byte on, where none starts there.
  char32_t Next(std::string_view text, size_t* pos) const;
  // Appends the character in the set; false when the set lacks it.
  bool Append(char32_t cp, std::string* text) const;

 private:
  std::shared_ptr<void> decoder_;
  std::shared_ptr<void> encoder_;
};

}  // namespace zelvane

#endif  // ZELVANE_CODEC_CODEC_H_
