/*
 * Derives a file name by swapping a path's last three characters: "areas.cfg" with "bak" gives
 * "areas.bak".
 */
#include "main/areas_file.h"

namespace zelvane {

std::string DerivedName(std::string_view path, std::string_view suffix) {
  // The size test keeps the unsigned subtraction from wrapping on short paths, which yield the
  // suffix alone.
  std::string name(path.substr(0, path.size() > 3 ? path.size() - 3 : 0));
  return name + std::string(suffix);
}

void BackupAreasFile(RunState&) {}
void RewriteAreasFile(RunState&) {}

}  // namespace zelvane
