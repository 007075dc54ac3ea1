// The fields of one EchoArea line: tag, message-base path, the address column
// and the status column of the list. A blank is a space or a tab.
#ifndef ZELVANE_ECHOAREA_AREA_LINE_H_
#define ZELVANE_ECHOAREA_AREA_LINE_H_

#include <string>
#include <string_view>

namespace zelvane {

std::string AreaTag(std::string_view line);
std::string AreaPath(std::string_view line);
// The second word, without a copy: the sort key.
std::string_view AreaTagView(std::string_view line);
// The third word, without a copy.
std::string_view AreaPathView(std::string_view line);
// The second and third words of any line, the blanks before its first word
// aside: the tag and the path a line of any kind (BadArea, an indented
// echoarea) names.
std::string_view LineTagView(std::string_view line);
std::string_view LinePathView(std::string_view line);
// The text after the first " -p", to the next blank, padded to 14; never cut.
std::string AreaAddress(std::string_view line);
// Whether the area's mail passes through (the line holds " -0 ") or is kept here.
enum class AreaPasses { kHere, kPass };
AreaPasses AreaStatus(std::string_view line);
// The status column's word: "Pass" or "Here".
const char* StatusWord(AreaPasses status);

}  // namespace zelvane

#endif  // ZELVANE_ECHOAREA_AREA_LINE_H_
