#include "run/output_names.h"

#include "fs/files.h"

namespace zelvane {

// Kept on purpose: the last three characters give way whatever they are, so
// AREAS gives ARbak, the name operators find their backup under.
std::string DerivedName(std::string_view path, std::string_view suffix) {
  std::string name(path.substr(0, path.size() > 3 ? path.size() - 3 : 0));
  return name + std::string(suffix);
}

std::string AreasFile::OlderBackup(int generation) const {
  return DerivedName(on_disk, "ba" + std::to_string(generation));
}

std::vector<std::string> AreasFile::Outputs(int backups) const {
  std::vector<std::string> names = {bak, bak_new, tmp};
  for (int generation = 1; generation < backups; ++generation) {
    names.push_back(OlderBackup(generation));
  }
  return names;
}

AreasFile KnowAreasFile(const Files& files, const std::string& path) {
  AreasFile areas;
  areas.path = path;
  if (!path.empty()) areas.mapped = files.MapPath(path);
  areas.on_disk = files.NameOnDisk(path);
  areas.bak = DerivedName(areas.on_disk, "bak");
  areas.bak_new = areas.bak + ".new";
  areas.tmp = DerivedName(areas.on_disk, "tmp");
  return areas;
}

}  // namespace zelvane
