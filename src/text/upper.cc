/*
 * Folds single bytes by numeric range; the string functions apply that byte by byte, so lengths
 * never change.
 */
#include "text/upper.h"

namespace zelvane {

uint8_t UpperChar(uint8_t c) {
  if (c >= 97 && c <= 122) return c - 32;   // a..z
  if (c >= 160 && c <= 175) return c - 32;  // а..п
  // These lie 80 above their capitals, not 32: 224 becomes 144 and 239 becomes 159.
  if (c >= 224 && c <= 239) return c - 80;  // р..я
  return c;
}

void UpperString(std::string& s) {
  for (char& c : s) c = static_cast<char>(UpperChar(static_cast<uint8_t>(c)));
}

uint8_t AsciiUpper(uint8_t c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(static_cast<uint8_t>(a[i])) != AsciiUpper(static_cast<uint8_t>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace zelvane
