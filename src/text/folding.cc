/*
 * Folds text to capitals in place through a 256-entry byte table that the constructor or a factory
 * fills. For UTF-8 a second path comes first: a two-byte Cyrillic pair is decoded, raised and
 * written back, and other bytes go through the table. Both paths write as many bytes as they read,
 * so the length holds.
 */
#include "text/folding.h"

#include "text/upper.h"

namespace zelvane {
namespace {

constexpr uint8_t kContinuation = 0x80;

bool IsContinuation(uint8_t b) { return (b & 0xC0) == kContinuation; }

// A Cyrillic letter of UTF-8 (U+0400..U+04FF: leads 0xD0 to 0xD3) in place;
// its capital has two bytes too.
void FoldUtf8Pair(char& lead, char& next) {
  // For я, D1 8F: 0x11 << 6 | 0x0F is 0x44F, its capital is 0x42F, and that is written as D0 AF.
  // The lead can change too, so both bytes are rewritten.
  const auto l = static_cast<uint8_t>(lead);
  const auto n = static_cast<uint8_t>(next);
  const auto cp = static_cast<char32_t>((l & 0x1F) << 6 | (n & 0x3F));
  const char32_t up = UpperCodePoint(cp);
  lead = static_cast<char>(0xC0 | (up >> 6));
  next = static_cast<char>(kContinuation | (up & 0x3F));
}

}  // namespace

char32_t UpperCodePoint(char32_t cp) {
  if (cp >= 'a' && cp <= 'z') return cp - 32;
  if (cp >= 0x0430 && cp <= 0x044F) return cp - 0x20;  // а..я
  if (cp >= 0x0450 && cp <= 0x045F) return cp - 0x50;  // ѐ..џ, ё and the Ukrainian ones
  if (cp == 0x0491) return 0x0490;                     // ґ
  return cp;
}

Folding::Folding() {
  for (int c = 0; c < 256; ++c) upper_[c] = UpperChar(static_cast<uint8_t>(c));
}

Folding Folding::OfBytes(const std::array<char32_t, 256>& decoded) {
  Folding folding;
  for (int b = 0; b < 256; ++b) {
    folding.upper_[b] = static_cast<uint8_t>(b);
    const char32_t cp = decoded[b];
    // A byte that stays itself needs no search. Otherwise the capital is looked up by code point:
    // CP1251's 0xB8 is U+0451, and U+0401 sits at 0xA8. If no byte holds the capital, the identity
    // set above remains.
    if (cp == kNoCharacter || UpperCodePoint(cp) == cp) continue;
    for (int c = 0; c < 256; ++c) {
      if (decoded[c] == UpperCodePoint(cp)) folding.upper_[b] = static_cast<uint8_t>(c);
    }
  }
  return folding;
}

Folding Folding::Utf8() {
  Folding folding;
  // Replaces the code page 866 entries, which would alter bytes inside UTF-8 sequences.
  for (int c = 0; c < 256; ++c) folding.upper_[c] = AsciiUpper(static_cast<uint8_t>(c));
  folding.utf8_ = true;
  return folding;
}

void Folding::Fold(std::string& s, size_t from) const {
  for (size_t i = from; i < s.size(); ++i) {
    const auto b = static_cast<uint8_t>(s[i]);
    // A lead that ends the text or lacks a continuation byte falls to the table, which keeps it.
    if (utf8_ && b >= 0xD0 && b <= 0xD3 && i + 1 < s.size() &&
        IsContinuation(static_cast<uint8_t>(s[i + 1]))) {
      FoldUtf8Pair(s[i], s[i + 1]);
      ++i;
    } else {
      s[i] = static_cast<char>(upper_[b]);
    }
  }
}

std::string Folding::Folded(std::string_view s) const {
  std::string folded(s);
  Fold(folded);
  return folded;
}

const Folding& Cp866Folding() {
  static const Folding kFolding;
  return kFolding;
}

}  // namespace zelvane
