// Case folding by the letters of the files' character set: code page 866 as
// UpperChar folds it, an 8-bit set by a table of its bytes, UTF-8 by its
// two-byte Cyrillic letters. Each folds a text to one of the same length, so
// that a folded prefix is the prefix of the folded text.
#ifndef ZELVANE_TEXT_FOLDING_H_
#define ZELVANE_TEXT_FOLDING_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "codec/codec.h"

namespace zelvane {

// The capital of a Latin or Cyrillic small letter; any other code point as it is.
char32_t UpperCodePoint(char32_t cp);

class Folding {
 public:
  // Code page 866, as UpperChar folds it.
  Folding();
  // An 8-bit set whose byte b is the character `decoded[b]` (kNoCharacter
  // for none): a small letter folds to the byte of its capital, when the set has one.
  static Folding OfBytes(const std::array<char32_t, 256>& decoded);
  static Folding Utf8();

  // Folds s from `from` to its end.
  void Fold(std::string& s, size_t from = 0) const;
  std::string Folded(std::string_view s) const;
  // Whether a character may take more than one byte.
  bool utf8() const { return utf8_; }

 private:
  std::array<uint8_t, 256> upper_{};
  bool utf8_ = false;
};

// The folding of a run that names no set.
const Folding& Cp866Folding();

}  // namespace zelvane

#endif  // ZELVANE_TEXT_FOLDING_H_
