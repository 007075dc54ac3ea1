#include "fs/text_lines.h"

#include <cstring>

namespace zelvane {
namespace {

// Where the line that starts at `pos` ends: its CR or LF, or `end`.
size_t LineStop(const char* text, size_t pos, size_t end) {
  const void* cr = std::memchr(text + pos, '\r', end - pos);
  size_t stop = cr == nullptr ? end : static_cast<size_t>(static_cast<const char*>(cr) - text);
  const void* lf = std::memchr(text + pos, '\n', stop - pos);
  return lf == nullptr ? stop : static_cast<size_t>(static_cast<const char*>(lf) - text);
}

}  // namespace

size_t TextStart(std::string_view bytes) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  return bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark ? kByteOrderMark.size() : 0;
}

std::string_view TextLineAt(std::string_view text, size_t* pos, bool* lone_lf) {
  const size_t start = *pos;
  const size_t end = text.size();
  size_t stop = LineStop(text.data(), start, end);
  *pos = stop;
  if (lone_lf != nullptr) *lone_lf = stop < end && text[stop] == '\n';
  if (stop < end) {
    bool lf = text[stop] == '\n';
    ++*pos;
    if (!lf && *pos < end && text[*pos] == '\n') ++*pos;
  }
  return text.substr(start, stop - start);
}

}  // namespace zelvane
