#include "areas/run_files.h"

#include <string>

#include "fs/files.h"

namespace zelvane {

std::vector<FileId> RunFileIds(const RunState& run) {
  std::vector<std::string> names = run.areas_file.Outputs(run.backups);
  names.push_back(run.areas_file.path);
  names.emplace_back(kControlFile);
  names.push_back(run.Setting(kSettingParTossCfg));
  std::vector<FileId> ids;
  for (const std::string& name : names) {
    // The name itself too: a link to the file is as much the run's.
    FileId entry;
    FileId target;
    if (!run.files.Identities(name, &entry, &target)) continue;
    ids.push_back(entry);
    if (!(target == FileId{})) ids.push_back(target);
  }
  return ids;
}

}  // namespace zelvane
