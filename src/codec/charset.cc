#include "codec/charset.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <strings.h>
#include <wchar.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "codec/cp866.h"

namespace zelvane {
namespace {

// A byte an 8-bit terminal acts on instead of showing: C0, DEL, and C1, which
// such terminals read as controls (155 starts a sequence) whatever the set
// puts there.
bool IsControlByte(uint8_t byte) { return byte < 32 || byte == 127 || (byte >= 128 && byte < 160); }

std::string StandIn(uint8_t cell) {
  if (cell == static_cast<uint8_t>(kUpMark)) return "^";
  if (cell == static_cast<uint8_t>(kDownMark)) return "v";
  return "?";
}

// The glyph in the set, when the set has it as one byte that shows as one
// character; empty otherwise.
std::string Convert(iconv_t cd, const std::string& utf8) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char in_buf[8];
  char out_buf[16];
  utf8.copy(in_buf, sizeof in_buf);
  char* in = in_buf;
  char* out = out_buf;
  size_t in_left = utf8.size();
  size_t out_left = sizeof out_buf;
  if (iconv(cd, &in, &in_left, &out, &out_left) == static_cast<size_t>(-1)) return "";
  // A stateful set may have to shift back; that makes it more than one byte.
  if (iconv(cd, nullptr, nullptr, &out, &out_left) == static_cast<size_t>(-1)) return "";
  std::string got(out_buf, static_cast<size_t>(out - out_buf));
  // Of a multi-byte set only UTF-8 is known to take one cell per character.
  if (got.size() != 1 || IsControlByte(static_cast<uint8_t>(got[0]))) return "";
  return got;
}

// The glyph itself where it is printable ASCII; empty otherwise.
std::string AsAscii(const std::string& glyph) {
  return glyph.size() == 1 && !IsControlByte(static_cast<uint8_t>(glyph[0])) ? glyph : "";
}

// The columns a character takes on a terminal, by the C library's table of
// Unicode, whatever locale the process is in (-1 where it cannot tell).
int Columns(char32_t character) {
  static const locale_t kUtf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  if (kUtf8 == nullptr) return -1;
  const locale_t was = uselocale(kUtf8);
  const int columns = wcwidth(static_cast<wchar_t>(character));
  uselocale(was);
  return columns;
}

// The locale the environment asks for, as setlocale reads it: the first of
// LC_ALL, LC_CTYPE and LANG that is set and not empty.
const char* LocaleName() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* name = std::getenv(variable);
    if (name != nullptr && *name != 0) return name;
  }
  return nullptr;
}

// Whether a locale name's set, between its dot and its modifier
// ("ru_RU.UTF-8@euro"), is UTF-8.
bool NamedSetIsUtf8(const char* name) {
  if (name == nullptr) return false;
  const std::string_view whole(name);
  const size_t dot = whole.find('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view set = whole.substr(dot + 1, whole.find('@', dot) - dot - 1);
  return IsUtf8Codeset(std::string(set));
}

}  // namespace

bool IsUtf8Codeset(const std::string& codeset) {
  return strcasecmp(codeset.c_str(), "UTF-8") == 0 || strcasecmp(codeset.c_str(), "UTF8") == 0;
}

CellEncoding::CellEncoding(const std::string& codeset)
    : utf8_(IsUtf8Codeset(codeset)), codeset_(codeset) {
  iconv_t cd = utf8_ ? nullptr : iconv_open(codeset.c_str(), "UTF-8");
  bool opened = !utf8_ && reinterpret_cast<intptr_t>(cd) != -1;
  for (int b = 0; b < 256; ++b) {
    auto byte = static_cast<uint8_t>(b);
    std::string glyph;
    AppendUtf8(glyph, Cp866ToUnicode(byte));
    std::string sent;
    if (utf8_) {
      sent = glyph;
    } else if (opened) {
      sent = Convert(cd, glyph);
    } else {
      sent = AsAscii(glyph);
    }
    sent_[byte] = sent.empty() ? StandIn(byte) : sent;
  }
  if (opened) iconv_close(cd);
  for (int b = 0; b < 256; ++b) typed_[b] = b < 128 ? b : -1;
  for (int b = 128; b < 256; ++b) {
    const std::string& sent = sent_[b];
    if (sent.size() == 1 && static_cast<uint8_t>(sent[0]) >= 128) {
      typed_[static_cast<uint8_t>(sent[0])] = b;
    }
  }
}

std::string CellEncoding::OfCharacter(char32_t character) const {
  // C0, DEL and C1 never reach the terminal; a character of two columns (or
  // none) would move every cell after it.
  if (character < 0xA0 && (character < 0x20 || character >= 0x7F)) return "?";
  if (character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF)) return "?";
  if (Columns(character) != 1) return "?";
  std::string glyph;
  AppendUtf8(glyph, character);
  if (utf8_) return glyph;
  iconv_t cd = iconv_open(codeset_.c_str(), "UTF-8");
  if (reinterpret_cast<intptr_t>(cd) == -1) return AsAscii(glyph).empty() ? "?" : glyph;
  std::string sent = Convert(cd, glyph);
  iconv_close(cd);
  return sent.empty() ? "?" : sent;
}

std::string LocaleCodeset() {
  // A locale whose name gives UTF-8 as its set is in UTF-8 whether or not it
  // is installed: setting it up, tens of microseconds at every start, would
  // tell nothing more, and nothing here asks the process locale for more.
  if (NamedSetIsUtf8(LocaleName())) return "UTF-8";
  if (setlocale(LC_CTYPE, "") == nullptr) return LocaleIsUtf8() ? "UTF-8" : "ANSI_X3.4-1968";
  return nl_langinfo(CODESET);
}

}  // namespace zelvane
