// What ends a line of a text file: CR, CR LF or a lone LF.
#ifndef ZELVANE_FS_TEXT_LINES_H_
#define ZELVANE_FS_TEXT_LINES_H_

#include <cstddef>
#include <string_view>

namespace zelvane {

enum class LineEnd { kCrLf, kLf };

// Where the text of a file's bytes starts: after the UTF-8 byte-order mark an
// editor may put before the first line, when there is one.
size_t TextStart(std::string_view bytes);

// The line of `text` that starts at *pos: it ends at CR, at CR LF or at a lone
// LF, and *pos moves past that end. *lone_lf, when given, tells whether it was
// a lone LF (false at the end of the text).
std::string_view TextLineAt(std::string_view text, size_t* pos, bool* lone_lf = nullptr);

}  // namespace zelvane

#endif  // ZELVANE_FS_TEXT_LINES_H_
