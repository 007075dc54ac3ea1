#include "commands/commands.h"

#include <new>
#include <set>

#include "areas/areas_file.h"
#include "areas/gate.h"
#include "areas/loader.h"
#include "areas/run_files.h"
#include "commands/failure.h"
#include "commands/quiet_console.h"
#include "echoarea/area_line.h"
#include "echoarea/message_base.h"
#include "platform/files.h"
#include "platform/heap.h"
#include "platform/run_exit.h"
#include "purge/purge.h"
#include "run/area_list.h"
#include "run/ending.h"
#include "run/fatal.h"
#include "run/startup.h"
#include "text/shown.h"
#include "text/upper.h"

namespace zelvane {
namespace {

constexpr const char* kName = "zelvane: ";
constexpr const char* kUsage = "Usage: zelvane --list | --dead | --delete TAG... [--dry-run]\n";

enum class Command { kList, kDead, kDelete };

struct Request {
  Command command = Command::kList;
  std::vector<std::string> tags;
  bool dryRun = false;
};

bool CommandOf(const std::string& arg, Command* command) {
  if (arg == "--list") {
    *command = Command::kList;
  } else if (arg == "--dead") {
    *command = Command::kDead;
  } else if (arg == "--delete") {
    *command = Command::kDelete;
  } else {
    return false;
  }
  return true;
}

// False, with *error, for arguments the command does not take. An argument
// that looks like an option is not taken for a tag: a mistyped --dry-run must
// not delete.
bool ParseRequest(const std::vector<std::string>& args, Request* request, std::string* error) {
  CommandOf(args[0], &request->command);
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (request->command != Command::kDelete) {
      *error = args[0] + " takes no arguments";
      return false;
    }
    if (arg == "--dry-run") {
      request->dryRun = true;
    } else if (arg.empty() || arg[0] == '-') {
      *error = arg.empty() ? "an empty tag" : "unknown option " + arg;
      return false;
    } else {
      request->tags.push_back(arg);
    }
  }
  if (request->command == Command::kDelete && request->tags.empty()) {
    *error = "--delete needs at least one tag";
    return false;
  }
  return true;
}

// What the run told on its way (a file kept, a warning), once.
void PrintNotes(RunState& run, std::ostream& err) {
  for (const std::string& note : run.Notes) err << kName << note << '\n';
  run.Notes.clear();
}

// Runs part of the program; false when that ended the run, once the reason is
// on err. A runtime error brings its own text; an orderly end leaves the
// reason in the run state.
template <typename Part>
bool Step(RunState& run, std::ostream& err, Part part) {
  bool done = true;
  std::string failure;
  try {
    part();
  } catch (const RunExit& exit) {
    failure = exit.code != 0 ? exit.message : FailureText(run);
    done = false;
  }
  PrintNotes(run, err);
  if (!done) err << kName << failure << '\n';
  return done;
}

// The status of a run that stopped: busy when another run held the lock.
int StoppedStatus(const RunState& run) {
  return run.LastFatal == kFatalBusy ? kCommandBusy : kCommandFileFailed;
}

// Start-up as the program does it, without switch letters, then the areas in
// the order of the list screen.
bool LoadList(RunState& run, std::ostream& err) {
  return Step(run, err, [&run] {
    StartUp(run, {});
    LoadAreas(run);
  });
}

// Loading stops short at the area limit or when memory runs out (and then
// forces debug mode): the list does not hold every area of the file.
bool LoadedWhole(const RunState& run, std::ostream& err) {
  if (!run.debug()) return true;
  err << kName << "cannot read all of " << run.AreasPath() << ": only its first " << run.AreaCount()
      << " areas could be loaded\n";
  return false;
}

std::string Unpadded(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

int List(RunState& run, std::ostream& out, std::ostream& err) {
  if (!LoadList(run, err)) return StoppedStatus(run);
  for (const AreaRecord& area : run.AreaList) {
    out << AreaTag(area.line) << '\t' << AreaPath(area.line) << '\t'
        << Unpadded(AreaAddress(area.line)) << '\t' << AreaStatus(area.line, run.console) << '\n';
  }
  int status = LoadedWhole(run, err) ? kCommandDone : kCommandFileFailed;
  ReleaseRun(run);
  return status;
}

// A file of a base that is there to erase: its name as the program forms it,
// and its path as found on disk, which is what a command prints.
struct FoundFile {
  std::string name;
  std::string found;
};

// A path without the "." folders that a DOS path may hold (an Echo folder
// of "." for one).
std::string Clean(std::string path) {
  for (size_t at; (at = path.find("/./")) != std::string::npos;) path.erase(at, 2);
  return path;
}

// A file's path as found on disk.
std::string OnDisk(const Files& files, const std::string& name) {
  return Clean(files.MapPath(name));
}

// Adds the files of `base` that are there, are none of the `spared` and are
// not yet in *seen. False, with *failure, when a name could not be looked up
// (a folder on its way could not be read): its file may be there.
bool AddFilesOfBase(Files& files, const std::string& base, const std::vector<FileId>& spared,
                    std::set<std::string>* seen, std::vector<FoundFile>* found,
                    std::string* failure) {
  for (const char* ext : BaseExtensions) {
    std::string name = BaseFile(base, ext);
    if (!files.IsFile(name)) {
      if (!files.unreadable()) continue;
      *failure = "cannot look up " + name + SystemReason(files);
      return false;
    }
    if (IsAmong(spared, files, name)) continue;
    std::string path = OnDisk(files, name);
    if (seen->insert(path).second) found->push_back(FoundFile{name, path});
  }
  return true;
}

std::string CannotReadFolder(const Files& files, const std::string& echo) {
  return "cannot read folder " + echo + SystemReason(files);
}

// The action of --dead: each file the purge would erase, once. The first
// failure ends the report; the entries after it are passed over.
struct ListDeadFiles : DeadBaseAction {
  ListDeadFiles(Files& f, std::ostream& o) : files(f), out(o) {}
  bool Taken(const std::string& path) override {
    return !failure.empty() || listed.count(OnDisk(files, path)) != 0;
  }
  void Take(const std::string& /*name*/, const std::string& base,
            const std::vector<FileId>& spared) override {
    std::vector<FoundFile> found;
    AddFilesOfBase(files, base, spared, &listed, &found, &failure);
    for (const FoundFile& file : found) out << file.found << '\n';
  }
  bool Unreadable(const std::string& echo) override {
    failure = CannotReadFolder(files, echo);
    return false;
  }

  Files& files;
  std::ostream& out;
  std::set<std::string> listed;
  std::string failure;
};

// Without an Echo folder, or in one that cannot be read, the purge finds
// nothing: a report of dead bases would say there are none.
bool EchoFolderReadable(RunState& run, std::ostream& err) {
  const std::string echo = run.Setting(kSettingEcho);
  std::vector<std::string> names;
  if (echo.empty()) {
    err << kName << "no Echo folder named (Echo in zelvane.ctl)\n";
  } else if (!run.files.ListDirectory(echo + "\\", &names)) {
    err << kName << CannotReadFolder(run.files, echo) << '\n';
  } else {
    return true;
  }
  return false;
}

int Dead(RunState& run, std::ostream& out, std::ostream& err) {
  ListDeadFiles list(run.files, out);
  bool done = Step(run, err, [&run] { StartUp(run, {}); }) && EchoFolderReadable(run, err) &&
              Step(run, err, [&run, &list] { WalkDeadBases(run, list); });
  if (done && !list.failure.empty()) {
    err << kName << list.failure << '\n';
    done = false;
  }
  ReleaseRun(run);
  return done ? kCommandDone : kCommandFileFailed;
}

// Marks every area whose tag equals one of `tags` as UpperString folds them;
// returns the tags that name no area.
std::vector<std::string> MarkTags(RunState& run, const std::vector<std::string>& tags) {
  std::vector<std::string> areaTags;
  for (const AreaRecord& area : run.AreaList) {
    areaTags.push_back(AreaTag(area.line));
    UpperString(areaTags.back());
  }
  std::vector<std::string> missing;
  for (const std::string& tag : tags) {
    std::string wanted = tag;
    UpperString(wanted);
    bool found = false;
    for (size_t i = 0; i < areaTags.size(); ++i) {
      if (areaTags[i] != wanted) continue;
      run.AreaList[i].marked = 1;
      found = true;
    }
    if (!found) missing.push_back(tag);
  }
  return missing;
}

// The areas left on the list, whose bases a deletion keeps.
std::vector<KeptArea> ListedAreas(const RunState& run) {
  std::vector<KeptArea> kept;
  for (const AreaRecord& area : run.AreaList) {
    kept.push_back(KeptArea{AreaTag(area.line), AreaPath(area.line)});
  }
  return kept;
}

// Prints each file erased (or, for a dry run, to be erased) as found on
// disk; a file that could not be erased fails the command.
BaseFileReport PrintFiles(const RunState& run, std::ostream& out, std::ostream& err,
                          int* status) {
  BaseFileReport report;
  report.erased = [&out](const std::string& /*name*/, const std::string& found) {
    out << Clean(found) << '\n';
  };
  report.failed = [&run, &err, status](const std::string& /*name*/, const std::string& found) {
    err << kName << "cannot erase " << Clean(found) << SystemReason(run.files) << '\n';
    *status = kCommandFileFailed;
  };
  return report;
}

// Whether every file of these bases could be looked up: a folder on the way
// that cannot be read may hide one, and then nothing is to change. False,
// with the message on err.
bool BasesLookedUp(RunState& run, const std::vector<std::string>& bases, std::ostream& err) {
  const std::vector<FileId> spared = RunFileIds(run);
  std::set<std::string> seen;
  std::vector<FoundFile> found;
  std::string failure;
  for (const std::string& base : bases) {
    if (!AddFilesOfBase(run.files, base, spared, &seen, &found, &failure)) {
      err << kName << failure << '\n';
      return false;
    }
  }
  return true;
}

// The backup, then the rewrite and the erasing of the deleted areas' bases:
// a failure in the first two leaves the areas file as it was and erases
// nothing. Without a complete backup nothing is changed.
bool RewriteWithBackup(RunState& run, std::ostream& err, const BaseFileReport& report) {
  if (!Step(run, err, [&run] { BackupAreasFile(run); })) return false;
  if (run.LastFatal != 0) {
    err << kName << FailureText(run) << '\n';
    return false;
  }
  return Step(run, err, [&run, &report] { RewriteAreasFileReporting(run, report); });
}

// A real deletion holds the lock from before it reads the areas file to its
// last erase; a dry run changes nothing and takes none.
bool LoadForDelete(RunState& run, const Request& request, std::ostream& err) {
  return Step(run, err, [&run, &request] {
    StartUp(run, {});
    if (!request.dryRun) LockAreasOrEnd(run);
    LoadAreas(run);
  });
}

int Delete(RunState& run, const Request& request, std::ostream& out, std::ostream& err) {
  if (!LoadForDelete(run, request, err)) return StoppedStatus(run);
  int status = kCommandDone;
  std::vector<std::string> missing = MarkTags(run, request.tags);
  for (const std::string& tag : missing) {
    err << kName << "no area " << tag << " in " << run.AreasPath() << '\n';
  }
  if (!LoadedWhole(run, err)) {
    status = kCommandFileFailed;
  } else if (!missing.empty()) {
    status = kCommandTagNotFound;
  } else {
    // Off the list, as a deletion on the screen takes them: their lines are
    // the ones the rewrite drops.
    RemoveMarkedAreas(run, run.AreaCount());
    const std::vector<std::string> bases = DeletedBases(run);
    const BaseFileReport report = PrintFiles(run, out, err, &status);
    if (!BasesLookedUp(run, bases, err)) {
      status = kCommandFileFailed;
    } else if (request.dryRun) {
      EraseDeletedBases(run, bases, ListedAreas(run), true, report);
      PrintNotes(run, err);
    } else if (!RewriteWithBackup(run, err, report)) {
      status = StoppedStatus(run);
    }
  }
  ReleaseRun(run);
  return status;
}

int Run(const Request& request, Files& files, Heap& heap, std::ostream& out, std::ostream& err,
        const std::string& name) {
  QuietConsole console;
  RunState run(console, files, heap);
  try {
    switch (request.command) {
      case Command::kList:
        return List(run, out, err);
      case Command::kDead:
        return Dead(run, out, err);
      case Command::kDelete:
        return Delete(run, request, out, err);
    }
  } catch (const std::bad_alloc&) {
    err << kName << RuntimeErrorText(kErrorHeapOverflow, name) << '\n';
  } catch (...) {
    err << kName << RuntimeErrorText(kErrorUnhandled, name) << '\n';
  }
  return kCommandFileFailed;
}

}  // namespace

bool IsCommand(const std::vector<std::string>& args) {
  Command command;
  return !args.empty() && CommandOf(args[0], &command);
}

int RunCommand(const std::vector<std::string>& args, Files& files, Heap& heap, std::ostream& out,
               std::ostream& errStream) {
  // Messages name paths and tags as the files hold them, control bytes too.
  ShownBuffer shown(errStream.rdbuf());
  std::ostream err(&shown);
  Request request;
  std::string error;
  if (!ParseRequest(args, &request, &error)) {
    err << kName << error << '\n' << kUsage;
    return kCommandBadUsage;
  }
  int status = Run(request, files, heap, out, err, args[0]);
  // Data that did not reach its reader (a full disk, a closed pipe) is a
  // failure too.
  if (!out.flush() && status != kCommandFileFailed) {
    err << kName << "cannot write the standard output\n";
    status = kCommandFileFailed;
  }
  return status;
}

}  // namespace zelvane
