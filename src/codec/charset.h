// How the code page 866 cells of the screen reach a terminal in the locale's
// character set: one screen cell per cell, whatever the set. The conversion is
// the C library's iconv, worked out once per byte when the console starts.
#ifndef ZELVANE_CODEC_CHARSET_H_
#define ZELVANE_CODEC_CHARSET_H_

#include <array>
#include <cstdint>
#include <string>

namespace zelvane {

class CellEncoding {
 public:
  // `codeset` as nl_langinfo(CODESET) names it ("UTF-8", "KOI8-R",
  // "ANSI_X3.4-1968", ...). A set iconv does not know is taken as ASCII.
  explicit CellEncoding(const std::string& codeset);

  bool utf8() const { return utf8_; }
  // What is sent for one cell: the glyph a DOS screen shows for the byte (for
  // control bytes too), or '?' where the set lacks it ('^' and 'v' for the
  // scroll marks). Never a control byte of the terminal.
  const std::string& Of(uint8_t byte) const { return sent_[byte]; }
  void Append(std::string& out, uint8_t byte) const { out += sent_[byte]; }
  // What is sent for a cell that shows a character code page 866 lacks: the
  // character in the set where it takes one column there, else '?'.
  std::string OfCharacter(char32_t character) const;
  // In an 8-bit set: the code page 866 byte of a character typed on the
  // terminal, or -1 for a byte of 128 or more that stands for none (it is
  // dropped rather than taken for another letter). ASCII stays as it is.
  int Typed(uint8_t byte) const { return typed_[byte]; }

 private:
  std::array<std::string, 256> sent_;
  std::array<int, 256> typed_;
  bool utf8_;
  std::string codeset_;
};

bool IsUtf8Codeset(const std::string& codeset);

// The character set of the locale the environment asks for (LC_ALL, LC_CTYPE,
// LANG). A name that gives UTF-8 as its set ("C.UTF-8") is UTF-8 at once;
// any other locale is set up for this process (LC_CTYPE), and when the C
// library cannot set it up, the name itself decides between UTF-8 and ASCII.
std::string LocaleCodeset();

}  // namespace zelvane

#endif  // ZELVANE_CODEC_CHARSET_H_
