/*
 * Turns what a stopped run left in RunState, two result codes and a file name, into one line of
 * text. FailureText picks the helper, and each helper picks the wording by its code, mostly
 * through Cannot, which adds the system's reason at the end.
 */
#include "commands/failure.h"

#include "run/output_names.h"
#include "platform/files.h"
#include "run/fatal.h"

namespace zelvane {
namespace {

// "cannot <what> <file>", and the system's reason for the failure.
std::string Cannot(const RunState& run, const std::string& what, const std::string& file) {
  return "cannot " + what + " " + file + SystemReason(run.files);
}

std::string FatalText(const RunState& run) {
  const std::string& path = run.FailedFile;
  switch (run.LastFatal) {
    case kFatalNoAreasFile:
      if (path.empty()) return "no areas file named (Squish or AreaFile in zelvane.ctl)";
      return Cannot(run, "open", path);
    case kFatalBackupCreate:
      // The file named is the one DerivedName makes from FailedFile, not FailedFile itself.
      return Cannot(run, "create", DerivedName(run.files.NameOnDisk(path), "bak"));
    case kFatalBackupWrite:
      return Cannot(run, "write", DerivedName(run.files.NameOnDisk(path), "bak"));
    case kFatalTempWrite:
      return Cannot(run, "write", DerivedName(run.files.NameOnDisk(path), "tmp"));
    case kFatalRename:
      // Cannot takes a single file, so the first name travels inside the verb: "cannot replace A
      // with B".
      return Cannot(run, "replace " + path + " with", DerivedName(run.files.NameOnDisk(path), "tmp"));
    case kFatalPurgeOpen:
      return Cannot(run, "open", path);
    case kFatalBusy:
      return FatalMessage(kFatalBusy, path);
    case kFatalBadDrive:
      return "bad Drives entry " + path + " in zelvane.ctl: a letter, = and a folder expected";
    default:
      return Cannot(run, "read", path);
  }
}

std::string ReadText(const RunState& run) {
  const std::string& file = run.FailedFile;
  if (file.empty()) return "no ParToss configuration named (ParTossCFG in zelvane.ctl)";
  switch (run.LastReadResult) {
    case kReadNoTable:
      return "cannot read " + file + ": out of memory";
    case kReadCannotOpen:
      return Cannot(run, "open", file);
    default:
      return Cannot(run, "read", file);
  }
}

}  // namespace

std::string FailureText(const RunState& run) {
  // A fatal code wins even when a read result is also set; with neither, only the general text is
  // left.
  if (run.LastFatal != 0) return FatalText(run);
  if (run.LastReadResult != kReadOk) return ReadText(run);
  return "stopped early";
}

}  // namespace zelvane
