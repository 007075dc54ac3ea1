#include "run/output_names.h"

#include "fs/files.h"

namespace zelvane {

// Kept on purpose: the last three characters give way whatever they are, so
// AREAS gives ARbak, the name operators find their backup under.
std::string DerivedName(std::string_view path, std::string_view suffix) {
  std::string name(path.substr(0, path.size() > 3 ? path.size() - 3 : 0));
  return name + std::string(suffix);
}

namespace {

std::string NewBackupOf(const std::string& bak) { return bak + ".new"; }

std::string OlderSuffix(int generation) { return "ba" + std::to_string(generation); }

}  // namespace

std::string OutputName(const RunState& run, std::string_view suffix) {
  return DerivedName(run.files.NameOnDisk(run.AreasPath()), suffix);
}

std::string NewBackupName(const RunState& run) { return NewBackupOf(OutputName(run, "bak")); }

std::string OlderBackupName(const RunState& run, int generation) {
  return OutputName(run, OlderSuffix(generation));
}

std::vector<std::string> OutputNames(const RunState& run) {
  const std::string on_disk = run.files.NameOnDisk(run.AreasPath());
  const std::string bak = DerivedName(on_disk, "bak");
  std::vector<std::string> names = {bak, NewBackupOf(bak), DerivedName(on_disk, "tmp")};
  for (int generation = 1; generation < run.backups; ++generation) {
    names.push_back(DerivedName(on_disk, OlderSuffix(generation)));
  }
  return names;
}

}  // namespace zelvane
