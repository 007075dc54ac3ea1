#include "run/output_names.h"

#include "platform/files.h"

namespace zelvane {

// Kept on purpose: the last three characters give way whatever they are, so
// AREAS gives ARbak, the name operators find their backup under.
std::string DerivedName(std::string_view path, std::string_view suffix) {
  std::string name(path.substr(0, path.size() > 3 ? path.size() - 3 : 0));
  return name + std::string(suffix);
}

std::string OutputName(const RunState& run, std::string_view suffix) {
  return DerivedName(run.files.NameOnDisk(run.AreasPath()), suffix);
}

std::string NewBackupName(const RunState& run) { return OutputName(run, "bak") + ".new"; }

std::string OlderBackupName(const RunState& run, int generation) {
  return OutputName(run, "ba" + std::to_string(generation));
}

}  // namespace zelvane
