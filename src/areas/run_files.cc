#include "areas/run_files.h"

#include <string>

#include "platform/files.h"
#include "run/output_names.h"

namespace zelvane {

std::vector<FileId> RunFileIds(const RunState& run) {
  std::vector<std::string> names = {run.AreasPath(),   OutputName(run, "bak"),
                                    NewBackupName(run), OutputName(run, "tmp"),
                                    kControlFile,       run.Setting(kSettingParTossCfg)};
  for (int generation = 1; generation < run.backups; ++generation) {
    names.push_back(OlderBackupName(run, generation));
  }
  std::vector<FileId> ids;
  for (const std::string& name : names) {
    // The name itself too: a link to the file is as much the run's.
    for (Links links : {Links::kKeep, Links::kFollow}) {
      FileId id;
      if (run.files.Identify(name, links, &id)) ids.push_back(id);
    }
  }
  return ids;
}

}  // namespace zelvane
