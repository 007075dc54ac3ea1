#include "fs/text_lines.h"

#include <algorithm>
#include <cstring>

namespace zelvane {
namespace {

// What LineStop searches at a time for either end.
constexpr size_t kStopSearch = 256;

// Where the line that starts at `pos` ends: its CR or LF, or `end`. Searched
// a block at a time: a file whose lines all end in LF alone (or CR alone)
// would otherwise be searched to its end for the other at every line.
size_t LineStop(const char* text, size_t pos, size_t end) {
  for (size_t from = pos; from < end; from += kStopSearch) {
    const size_t size = std::min(kStopSearch, end - from);
    // LF first: it ends the lines of both kinds of file there are most of.
    const char* lf = static_cast<const char*>(std::memchr(text + from, '\n', size));
    const size_t before_lf = lf == nullptr ? size : static_cast<size_t>(lf - (text + from));
    const char* cr = static_cast<const char*>(std::memchr(text + from, '\r', before_lf));
    if (cr != nullptr) return static_cast<size_t>(cr - text);
    if (lf != nullptr) return static_cast<size_t>(lf - text);
  }
  return end;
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
