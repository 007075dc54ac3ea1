/*
 * Replaces control characters in text bound for a terminal with '?'. A table of flags settles
 * single bytes, while a C1 control in UTF-8 shows only in the byte after its C2. The string form
 * looks ahead for that byte; the stream buffer holds the C2 back between writes, so a pair cut by
 * two writes is still caught.
 */
#include "text/shown.h"

#include <algorithm>

#include "codec/charset.h"
#include "codec/codec.h"

namespace zelvane {
namespace {

constexpr unsigned char kUtf8C1Lead = 0xC2;
constexpr char32_t kFirstC1 = 0x80;
constexpr char32_t kLastC1 = 0x9F;

bool IsC1Second(unsigned char byte) { return byte >= kFirstC1 && byte <= kLastC1; }

}  // namespace

TerminalControls::TerminalControls() {
  for (int b = 0; b < 32; ++b) control_[b] = b != '\n' && b != '\t';
  control_[127] = true;
}

TerminalControls::TerminalControls(const std::string& codeset) : TerminalControls() {
  utf8_ = IsUtf8Codeset(codeset);
  // No set named is no set: iconv would take the empty name for the locale's.
  if (utf8_ || codeset.empty()) return;
  const Codec locale(codeset);
  // Each high byte is decoded alone: 9B in ISO-8859-1 gives U+009B and is flagged, in KOI8-R a
  // box-drawing character and is not.
  for (int b = 128; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    size_t pos = 0;
    const char32_t cp = locale.Next(std::string_view(&byte, 1), &pos);
    control_[b] = cp >= kFirstC1 && cp <= kLastC1;
  }
}

namespace {

const TerminalControls& EverySetsControls() {
  static const TerminalControls kEverySets;
  return kEverySets;
}

}  // namespace

char Shown(char c) {
  return EverySetsControls().IsControlByte(static_cast<unsigned char>(c)) ? '?' : c;
}

std::string Shown(std::string_view text) { return Shown(text, EverySetsControls()); }

std::string Shown(std::string_view text, const TerminalControls& controls) {
  std::string shown;
  shown.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // A C2 at the end, or before a byte such as A0, falls through to the table, which in UTF-8
    // flags no byte above 127.
    if (controls.utf8() && byte == kUtf8C1Lead && i + 1 < text.size() &&
        IsC1Second(static_cast<unsigned char>(text[i + 1]))) {
      shown += '?';
      ++i;
    } else {
      shown += controls.IsControlByte(byte) ? '?' : text[i];
    }
  }
  return shown;
}

void ShownBuffer::Take(char c, std::string* out) {
  const auto byte = static_cast<unsigned char>(c);
  // After releasing a held C2, the new byte is judged afresh, as it may be a lead itself: C2 C2 9B
  // gives C2, then '?'.
  if (held_lead_) {
    held_lead_ = false;
    if (IsC1Second(byte)) {
      *out += '?';
      return;
    }
    *out += static_cast<char>(kUtf8C1Lead);
  }
  if (controls_.utf8() && byte == kUtf8C1Lead) {
    held_lead_ = true;
    return;
  }
  *out += controls_.IsControlByte(byte) ? '?' : c;
}

bool ShownBuffer::PassHeld() {
  if (!held_lead_) return true;
  held_lead_ = false;
  return to_->sputc(static_cast<char>(kUtf8C1Lead)) != traits_type::eof();
}

// With no put area set, every single put lands here. Take may yield no byte (a C2 now held) or
// two; writing none counts as success.
ShownBuffer::int_type ShownBuffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  std::string out;
  Take(traits_type::to_char_type(c), &out);
  const auto size = static_cast<std::streamsize>(out.size());
  return to_->sputn(out.data(), size) == size ? c : traits_type::eof();
}

// Counts input bytes, not output: a chunk may come out shorter, or one longer when it releases a
// C2 held before it.
std::streamsize ShownBuffer::xsputn(const char* s, std::streamsize n) {
  constexpr std::streamsize kChunk = 512;
  std::string out;
  std::streamsize done = 0;
  while (done < n) {
    const std::streamsize size = std::min(n - done, kChunk);
    out.clear();
    for (std::streamsize i = 0; i < size; ++i) Take(s[done + i], &out);
    const auto shown = static_cast<std::streamsize>(out.size());
    if (to_->sputn(out.data(), shown) != shown) break;
    done += size;
  }
  return done;
}

// The held byte goes first, so that the target's own flush includes it.
int ShownBuffer::sync() { return PassHeld() && to_->pubsync() == 0 ? 0 : -1; }

}  // namespace zelvane
