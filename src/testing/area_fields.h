// The tag and path of an EchoArea line as one value, for the tests and the
// fuzz target that check the fields together; the program asks for each alone.
#ifndef ZELVANE_TESTING_AREA_FIELDS_H_
#define ZELVANE_TESTING_AREA_FIELDS_H_

#include <string>
#include <string_view>

#include "echoarea/area_line.h"

namespace zelvane {

struct AreaFields {
  bool ok = false;
  std::string tag;
  std::string path;
};

// The second and third words; ok is false when there is no second word.
// Header only: the fuzz build links no other file of this folder.
inline AreaFields SplitAreaLine(std::string_view line) {
  AreaFields fields;
  fields.tag = std::string(AreaTagView(line));
  fields.path = std::string(AreaPathView(line));
  // A second word is never empty: it starts at a byte that is no blank.
  fields.ok = !fields.tag.empty();
  return fields;
}

}  // namespace zelvane

#endif  // ZELVANE_TESTING_AREA_FIELDS_H_
