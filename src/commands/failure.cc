#include "commands/failure.h"

#include "areas/areas_file.h"
#include "run/fatal.h"

namespace zelvane {
namespace {

std::string About(const std::string& what, const std::string& file) {
  return "cannot " + what + " " + file;
}

std::string FatalText(const RunState& run) {
  const std::string path = run.AreasPath();
  switch (run.LastFatal) {
    case kFatalNoAreasFile:
      if (path.empty()) return "no areas file named (Squish or AreaFile in zelvane.ctl)";
      return About("open", path);
    case kFatalBackupCreate:
      return About("create", DerivedName(path, "bak"));
    case kFatalBackupWrite:
      return About("write", DerivedName(path, "bak"));
    case kFatalTempWrite:
      return About("write", DerivedName(path, "tmp"));
    case kFatalRename:
      return About("replace " + path + " with", DerivedName(path, "tmp"));
    case kFatalPurgeOpen:
      return About("open", path);
    case kFatalReadAreas:
    case kFatalPurgeRead:
    default:
      return About("read", path);
  }
}

// Which control file the failed read was: the ParToss configuration once the
// settings have switched it on, zelvane.ctl before and otherwise.
std::string ReadText(const RunState& run) {
  std::string file = run.ParTossFlag == 1 ? run.Setting(kSettingParTossCfg) : kControlFile;
  if (file.empty()) return "no ParToss configuration named (ParTossCFG in zelvane.ctl)";
  switch (run.LastReadResult) {
    case kReadCannotOpen:
      return About("open", file);
    case kReadNoTable:
      return About("read", file) + ": out of memory";
    default:
      return About("read", file);
  }
}

}  // namespace

std::string FailureText(const RunState& run) {
  if (run.LastFatal != 0) return FatalText(run);
  if (run.LastReadResult != kReadOk) return ReadText(run);
  return "stopped early";
}

}  // namespace zelvane
