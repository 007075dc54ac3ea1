/*
 * Maps bytes to the glyphs a DOS screen shows and back, writes code points as UTF-8, and tells
 * from locale names whether the terminal takes UTF-8. Two constant tables and the ASCII range
 * between them give the forward direction. The reverse index is built from that same forward
 * function on first need, so a change to a table reaches both directions.
 */
#include "codec/cp866.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace zelvane {
namespace {

// Both tables are laid out eight code points a row.
// clang-format off

// The glyphs of the DOS character ROM for the control bytes.
constexpr char32_t kLow[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

// Indexed by byte minus 128, so the order is the code page itself: byte 0xF0 is entry 112, U+0401.
constexpr char32_t kHigh[128] = {
    // 0x80: А..Я
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    // 0xA0: а..п
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    // 0xB0: shades and box drawing
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // 0xE0: р..я
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
    // 0xF0
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
};
// clang-format on

bool NamesUtf8(const char* locale) {
  // Tries every position, in either case, so the set is found after any prefix: "en_US.utf8"
  // matches at its seventh character.
  for (const char* p = locale; *p; ++p) {
    if (strncasecmp(p, "utf-8", 5) == 0 || strncasecmp(p, "utf8", 4) == 0) return true;
  }
  return false;
}

}  // namespace

char32_t Cp866ToUnicode(uint8_t byte) {
  if (byte < 32) return kLow[byte];
  if (byte == 127) return 0x2302;
  if (byte < 128) return byte;
  return kHigh[byte - 128];
}

int Cp866FromUnicode(char32_t code_point) {
  // Stops short of 127, because that byte shows U+2302; code point 127 itself goes to the search
  // and gets -1.
  if (code_point >= 32 && code_point < 127) return static_cast<int>(code_point);
  // Every tag shown goes through here, character by character: the glyphs
  // by code point, the lowest byte first, made once.
  struct Glyph {
    char32_t code_point;
    int byte;
  };
  static const std::vector<Glyph> kByCodePoint = [] {
    std::vector<Glyph> glyphs;
    // Byte 0 is left out since it shows as a space, which must map back to 32.
    for (int b = 1; b < 256; ++b) glyphs.push_back({Cp866ToUnicode(static_cast<uint8_t>(b)), b});
    std::stable_sort(glyphs.begin(), glyphs.end(),
                     [](const Glyph& x, const Glyph& y) { return x.code_point < y.code_point; });
    return glyphs;
  }();
  const auto at =
      std::lower_bound(kByCodePoint.begin(), kByCodePoint.end(), code_point,
                       [](const Glyph& glyph, char32_t cp) { return glyph.code_point < cp; });
  // The search stops at the first code point not below the wanted one, which may be a larger one
  // or the end, hence both checks. U+0416 is found with byte 0x86; U+00E9 has no entry and gives
  // -1.
  return at != kByCodePoint.end() && at->code_point == code_point ? at->byte : -1;
}

// The size of the code point picks one to four bytes: the first carries the length and the top
// bits, the others six bits each. U+2550 becomes E2 95 90. Range and surrogates are the caller's
// to check, as CellEncoding::OfCharacter does beforehand.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool LocaleIsUtf8(const char* lc_all, const char* lc_ctype, const char* lang) {
  for (const char* locale : {lc_all, lc_ctype, lang}) {
    // Returns on the first name that is set, even when the answer is no: "C" ahead of
    // "en_US.UTF-8" gives false.
    if (locale && *locale) return NamesUtf8(locale);
  }
  return false;
}

bool LocaleIsUtf8() {
  return LocaleIsUtf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
}

}  // namespace zelvane
