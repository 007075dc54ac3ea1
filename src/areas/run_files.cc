#include "areas/run_files.h"

#include <string>

#include "run/output_names.h"
#include "platform/files.h"

namespace zelvane {

std::vector<FileId> RunFileIds(const RunState& run) {
  const std::string areas = run.AreasPath();
  const std::string names[] = {areas, OutputName(run, "bak"), NewBackupName(run),
                               OutputName(run, "tmp"),
                               kControlFile, run.Setting(kSettingParTossCfg)};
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
