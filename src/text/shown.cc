/*
 * Masks control bytes one for one, in a string or on the way to another stream buffer.
 */
#include "text/shown.h"

#include <algorithm>

namespace zelvane {

char Shown(char c) {
  // Where char is signed, bytes from 0x80 would be negative and pass for control bytes.
  auto byte = static_cast<unsigned char>(c);
  bool control = byte < 32 || byte == 127;
  return control && c != '\n' && c != '\t' ? '?' : c;
}

std::string Shown(std::string_view text) {
  std::string shown(text);
  for (char& c : shown) c = Shown(c);
  return shown;
}

ShownBuffer::int_type ShownBuffer::overflow(int_type c) {
  // End of file carries no byte, so nothing is written and success is returned.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  return to_->sputc(Shown(traits_type::to_char_type(c)));
}

std::streamsize ShownBuffer::xsputn(const char* s, std::streamsize n) {
  char chunk[512];
  std::streamsize done = 0;
  while (done < n) {
    std::streamsize size = std::min<std::streamsize>(n - done, sizeof chunk);
    for (std::streamsize i = 0; i < size; ++i) chunk[i] = Shown(s[done + i]);
    std::streamsize put = to_->sputn(chunk, size);
    done += put;
    // On a short write the count returned covers only what the target took.
    if (put != size) break;
  }
  return done;
}

}  // namespace zelvane
