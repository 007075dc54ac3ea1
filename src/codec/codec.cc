/*
 * Opens two iconv descriptors for one set, one towards UTF-32LE and one from it, and moves a
 * single character through them per call. Both are held by shared pointers that close them with
 * the last copy, so copies of a Codec share conversion state. Next and Append therefore reset
 * their descriptor before use and carry nothing from one call to the next.
 */
#include "codec/codec.h"

#include <iconv.h>

#include <cstdint>

namespace zelvane {
namespace {

// Code points travel as four little-endian bytes, with no byte-order mark.
constexpr const char* kCodePoints = "UTF-32LE";

std::shared_ptr<void> Open(const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  // iconv_open fails with -1, not null; turning that into an empty pointer keeps iconv_close off
  // it and lets callers test plainly.
  if (reinterpret_cast<intptr_t>(cd) == -1) return nullptr;
  return {cd, [](void* p) { iconv_close(static_cast<iconv_t>(p)); }};
}

iconv_t Handle(const std::shared_ptr<void>& p) { return static_cast<iconv_t>(p.get()); }

}  // namespace

Codec::Codec(const std::string& set)
    : decoder_(Open(kCodePoints, set.c_str())), encoder_(Open(set.c_str(), kCodePoints)) {
  // known() looks at the decoder alone, so a set that converts one way only must lose it too.
  if (!encoder_) decoder_ = nullptr;
}

char32_t Codec::Next(std::string_view text, size_t* pos) const {
  if (!decoder_) {
    ++*pos;
    return kNoCharacter;
  }
  iconv_t cd = Handle(decoder_);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  // Room for exactly one character: iconv stops after it.
  unsigned char out_buf[4];
  char* in = const_cast<char*>(text.data() + *pos);
  size_t in_left = text.size() - *pos;
  char* out = reinterpret_cast<char*>(out_buf);
  size_t out_left = sizeof out_buf;
  // The result is left unread: with more text after the character iconv fails for lack of room,
  // though the character is already in the buffer.
  iconv(cd, &in, &in_left, &out, &out_left);
  const size_t used = text.size() - *pos - in_left;
  // A full buffer holds the one character, whatever iconv met after it.
  if (out_left != 0 || used == 0) {
    ++*pos;
    return kNoCharacter;
  }
  *pos += used;
  return static_cast<char32_t>(out_buf[0]) | static_cast<char32_t>(out_buf[1]) << 8 |
         static_cast<char32_t>(out_buf[2]) << 16 | static_cast<char32_t>(out_buf[3]) << 24;
}

bool Codec::Append(char32_t cp, std::string* text) const {
  if (!encoder_) return false;
  iconv_t cd = Handle(encoder_);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  unsigned char in_buf[4] = {static_cast<unsigned char>(cp), static_cast<unsigned char>(cp >> 8),
                             static_cast<unsigned char>(cp >> 16),
                             static_cast<unsigned char>(cp >> 24)};
  char out_buf[16];
  char* in = reinterpret_cast<char*>(in_buf);
  size_t in_left = sizeof in_buf;
  char* out = out_buf;
  size_t out_left = sizeof out_buf;
  if (iconv(cd, &in, &in_left, &out, &out_left) == static_cast<size_t>(-1)) return false;
  // A stateful set may have to shift back.
  if (iconv(cd, nullptr, nullptr, &out, &out_left) == static_cast<size_t>(-1)) return false;
  // Reached only when both conversions succeeded, so a failure leaves the text untouched.
  text->append(out_buf, static_cast<size_t>(out - out_buf));
  return true;
}

}  // namespace zelvane
