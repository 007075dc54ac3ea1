/*
 * Makes a LineText from a text's pointer and 32-bit length, copying nothing.
 */
#include "text/line_text.h"

namespace zelvane {

LineText LineText::ViewOf(std::string_view text) {
  LineText line;
  line.data_ = text.data();
  line.size_ = static_cast<uint32_t>(text.size());
  return line;
}

}  // namespace zelvane
