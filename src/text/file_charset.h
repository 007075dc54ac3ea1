// The character set the areas file and zelvane.ctl are written in (Charset in
// zelvane.ctl), and the run's conversions of their text, each in one place:
// to the code page 866 cells of the screen, to the locale's set for the
// commands' output, from the locale's set for the tags they are given, and
// from typed cells for the screen's searches. Without a set named, every
// conversion leaves the bytes as they are and folding is code page 866's.
// Bytes on disk are never converted: this is for what is shown and matched.
#ifndef ZELVANE_TEXT_FILE_CHARSET_H_
#define ZELVANE_TEXT_FILE_CHARSET_H_

#include <array>
#include <cstdint>
#include <memory>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "codec/codec.h"
#include "text/folding.h"

namespace zelvane {

// Each byte's place in the order tags sort in: tags compare byte by byte by
// these ranks, a permutation of the bytes.
using ByteRanks = std::array<uint8_t, 256>;

constexpr ByteRanks ByteOrderRanks() {
  ByteRanks ranks{};
  for (size_t b = 0; b < ranks.size(); ++b) ranks[b] = static_cast<uint8_t>(b);
  return ranks;
}

class FileCharset {
 public:
  // No set named: bytes as code page 866, converted nowhere.
  FileCharset() = default;
  // `name` is one of Known's; `locale_codeset` as nl_langinfo(CODESET) names
  // it, the C locale's (or an empty name) for output in raw bytes.
  FileCharset(const std::string& name, const std::string& locale_codeset);

  // CP866, KOI8-R, CP1251 or UTF-8, in any case.
  static bool Known(const std::string& name);

  bool on() const { return on_; }
  const Folding& folding() const { return folding_; }
  // One cell per character; '?' for a byte sequence the set cannot decode
  // and for a character code page 866 lacks.
  std::string ToCells(std::string_view text) const;
  // The text in the locale's set; '?' where it cannot be decoded or the
  // locale's set lacks the character.
  std::string ToLocale(std::string_view text) const;
  // Whether ToLocale gives every text as it is.
  bool PassesToLocale() const { return !on_ || raw_locale_; }
  // Text given in the locale's set, in the files' set; as given when it does
  // not convert, so that the file's own bytes may always be named.
  std::string FromLocale(std::string_view text) const;
  // The first character of a text: its first byte, or in UTF-8 the bytes of
  // its first character (its first byte alone when they decode to none).
  std::string_view FirstCharacter(std::string_view text) const;
  // The first character of a text as a code point; kNoCharacter when it
  // decodes to none or the text is empty.
  char32_t FirstCodePoint(std::string_view text) const;
  // Typed cells in the files' set; false when the set lacks one of them.
  bool FromCells(std::string_view cells, std::string* text) const;
  // The order of tags: byte order, but for KOI8-R and CP1251, whose bytes
  // do not stand in the order a Russian reader knows, code page 866's order
  // of the characters; a character 866 lacks comes after all it has.
  const ByteRanks& tag_ranks() const { return tag_ranks_; }

 private:
  // The characters of a text, kNoCharacter for each byte that decodes to none.
  std::vector<char32_t> Decode(std::string_view text) const;
  bool Encode(char32_t cp, std::string* out) const;

  bool on_ = false;
  bool utf8_ = false;
  bool raw_locale_ = true;
  Folding folding_;
  // An 8-bit set's character of each byte.
  std::array<char32_t, 256> decoded_{};
  ByteRanks tag_ranks_ = ByteOrderRanks();
  // The files' set, for UTF-8's characters; the locale's.
  std::shared_ptr<const Codec> files_;
  std::shared_ptr<const Codec> locale_;
};

// Whether a locale's set takes bytes as they are: the C locale's, or none named.
bool IsRawCodeset(const std::string& codeset);

// A stream buffer that passes what is written on to `to` line by line, each
// line through `charset`.ToLocale. The charset may be set up after the
// buffer: it is read at each line. While the locale takes the bytes as they
// are, they go straight on, a line begun before that excepted.
class LocaleBuffer : public std::streambuf {
 public:
  LocaleBuffer(std::streambuf* to, const FileCharset& charset) : to_(to), charset_(charset) {}
  ~LocaleBuffer() override { Pass(); }
  LocaleBuffer(const LocaleBuffer&) = delete;
  LocaleBuffer& operator=(const LocaleBuffer&) = delete;
  bool failed() const { return failed_; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  bool Pass();
  bool Direct() const;

  std::streambuf* to_;
  const FileCharset& charset_;
  std::string pending_;
  bool failed_ = false;
};

}  // namespace zelvane

#endif  // ZELVANE_TEXT_FILE_CHARSET_H_
