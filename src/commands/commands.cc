#include "commands/commands.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <new>
#include <set>
#include <utility>

#include "areas/areas_file.h"
#include "areas/gate.h"
#include "areas/loader.h"
#include "areas/run_files.h"
#include "areas/undo.h"
#include "commands/quiet_console.h"
#include "echoarea/area_line.h"
#include "echoarea/message_base.h"
#include "fs/dos_path.h"
#include "fs/files.h"
#include "fs/moves.h"
#include "process/heap.h"
#include "process/run_exit.h"
#include "purge/base_age.h"
#include "purge/purge.h"
#include "run/area_list.h"
#include "run/ending.h"
#include "run/fatal.h"
#include "run/run_log.h"
#include "run/startup.h"
#include "text/shown.h"
#include "text/upper.h"

namespace zelvane {
namespace {

constexpr const char* kName = "zelvane: ";
constexpr const char* kUsage =
    "Usage: zelvane --list | --dead | --delete TAG... [--dry-run]\n"
    "       zelvane --erase-dead [--dry-run] [--min-age MINUTES]\n"
    "       zelvane --trash-list | --undo [RUN] [--dry-run]\n";

enum class Command { kList, kDead, kEraseDead, kDelete, kTrashList, kUndo };

// A tosser may create a new area's base a while before it adds the area's
// line: an unattended purge leaves a base this young alone, unless
// PurgeMinAge in zelvane.ctl says how young.
constexpr int kDefaultMinAgeMinutes = 60;

struct Request {
  Command command = Command::kList;
  std::vector<std::string> tags;
  bool dry_run = false;
  int min_age_minutes = kDefaultMinAgeMinutes;
  bool min_age_given = false;
  // --undo's run folder; empty for the newest not yet undone.
  std::string run;
};

bool CommandOf(const std::string& arg, Command* command) {
  static const std::pair<const char*, Command> kCommands[] = {
      {"--list", Command::kList},
      {"--dead", Command::kDead},
      {"--erase-dead", Command::kEraseDead},
      {"--delete", Command::kDelete},
      {"--trash-list", Command::kTrashList},
      {"--undo", Command::kUndo},
  };
  const auto* found = std::find_if(std::begin(kCommands), std::end(kCommands),
                                   [&arg](const auto& named) { return arg == named.first; });
  if (found == std::end(kCommands)) return false;
  *command = found->second;
  return true;
}

// An argument that looks like an option is never taken for anything else: a
// mistyped --dry-run must not delete.
std::string NotTaken(const std::string& arg, const std::string& what) {
  return arg.empty() || arg[0] != '-' ? what : "unknown option " + arg;
}

bool ParseDelete(const std::vector<std::string>& args, Request* request, std::string* error) {
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--dry-run") {
      request->dry_run = true;
    } else if (arg.empty() || arg[0] == '-') {
      *error = NotTaken(arg, "an empty tag");
      return false;
    } else {
      request->tags.push_back(arg);
    }
  }
  if (request->tags.empty()) *error = "--delete needs at least one tag";
  return !request->tags.empty();
}

// A whole number of minutes, in decimal digits alone.
bool ParseMinutes(const std::string& text, int* minutes) {
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, *minutes);
  return error == std::errc() && stop == end;
}

bool ParseEraseDead(const std::vector<std::string>& args, Request* request, std::string* error) {
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--dry-run") {
      request->dry_run = true;
    } else if (arg != "--min-age") {
      *error = NotTaken(arg, "--erase-dead takes no tags");
      return false;
    } else if (++i == args.size() || !ParseMinutes(args[i], &request->min_age_minutes)) {
      *error = "--min-age needs a number of minutes";
      if (i < args.size()) *error += ", not " + args[i];
      return false;
    } else {
      request->min_age_given = true;
    }
  }
  return true;
}

bool ParseUndo(const std::vector<std::string>& args, Request* request, std::string* error) {
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--dry-run") {
      request->dry_run = true;
    } else if (arg.empty() || arg[0] == '-' || !request->run.empty()) {
      *error = NotTaken(arg, arg.empty() ? "an empty run folder" : "--undo takes one run folder");
      return false;
    } else {
      request->run = arg;
    }
  }
  return true;
}

// False, with *error, for arguments the command does not take.
bool ParseRequest(const std::vector<std::string>& args, Request* request, std::string* error) {
  CommandOf(args[0], &request->command);
  switch (request->command) {
    case Command::kDelete:
      return ParseDelete(args, request, error);
    case Command::kEraseDead:
      return ParseEraseDead(args, request, error);
    case Command::kUndo:
      return ParseUndo(args, request, error);
    case Command::kList:
    case Command::kDead:
    case Command::kTrashList:
      break;
  }
  if (args.size() > 1) *error = args[0] + " takes no arguments";
  return args.size() == 1;
}

// What the run told on its way (a file kept, a warning), once.
void PrintNotes(RunState& run, std::ostream& err) {
  for (const std::string& note : run.notes) err << kName << note << '\n';
  run.notes.clear();
}

// The status of a run that stopped: busy when another run held the lock.
int StoppedStatus(const Failure& failure) {
  return failure.code == kFatalBusy ? kCommandBusy : kCommandFileFailed;
}

// Runs part of the program; false when that ended the run, once the reason is
// on err and the status of the stop in *status. A runtime error brings its
// own text; an orderly end the failure the run reported last.
template <typename Part>
bool Step(RunState& run, std::ostream& err, int* status, Part part) {
  bool done = true;
  std::string text;
  try {
    part();
  } catch (const RunExit& exit) {
    text = exit.code != 0 ? exit.message : FailureText(run.files, exit.failure);
    *status = StoppedStatus(exit.failure);
    done = false;
  }
  PrintNotes(run, err);
  if (!done) err << kName << text << '\n';
  return done;
}

// Start-up as the program does it, without switch letters, then the areas in
// the order of the list screen.
bool LoadList(RunState& run, std::ostream& err, int* status) {
  return Step(run, err, status, [&run] {
    StartUp(run, {});
    LoadAreas(run);
  });
}

// Loading stops short at the area limit or when memory runs out (and then
// forces debug mode): the list does not hold every area of the file.
bool LoadedWhole(const RunState& run, std::ostream& err) {
  if (!run.debug()) return true;
  err << kName << "cannot read all of " << run.areas_file.path << ": only its first "
      << run.AreaCount() << " areas could be loaded\n";
  return false;
}

std::string Unpadded(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

int List(RunState& run, std::ostream& out, std::ostream& err) {
  int status = kCommandDone;
  if (!LoadList(run, err, &status)) return status;
  for (const AreaRecord& area : run.area_list) {
    out << AreaTag(area.line) << '\t' << AreaPath(area.line) << '\t'
        << Unpadded(AreaAddress(area.line)) << '\t' << StatusWord(AreaStatus(area.line)) << '\n';
  }
  if (!LoadedWhole(run, err)) status = kCommandFileFailed;
  ReleaseRun(run);
  return status;
}

// A file of a base that is there to erase: its name as the program forms it,
// and its path as found on disk, which is what a command prints.
struct FoundFile {
  std::string name;
  std::string found;
};

// A file's path as found on disk.
std::string OnDisk(const Files& files, const std::string& name) {
  return WithoutDotFolders(files.MapPath(name));
}

// Adds the files among `names` that are there and are none of the `spared`,
// each file once. False, with *failure, when a name could not be looked up
// (a folder on its way could not be read): its file may be there.
bool AddFiles(Files& files, const std::vector<std::string>& names,
              const std::vector<FileId>& spared, std::vector<FoundFile>* found,
              std::string* failure) {
  std::set<std::string> seen;
  for (const std::string& name : names) {
    if (!files.IsFile(name)) {
      if (!files.unreadable()) continue;
      *failure = "cannot look up " + name + SystemReason(files);
      return false;
    }
    if (IsAmong(spared, files, name)) continue;
    std::string path = OnDisk(files, name);
    if (seen.insert(path).second) found->push_back(FoundFile{name, path});
  }
  return true;
}

std::string CannotReadFolder(const Files& files, const std::string& echo) {
  return "cannot read folder " + echo + SystemReason(files);
}

// The action of --dead and --erase-dead: each file of a dead base, once,
// erased unless `erase` is off, and each told to `report`. A base whose
// newest file is younger than `min_age_seconds` is left alone, and counted.
// The first failure to look a file up ends the walk.
class DeadFiles : public DeadBaseAction {
 public:
  DeadFiles(RunState& run, BaseFileReport report, bool erase, long long min_age_seconds)
      : run_(run), report_(std::move(report)), erase_(erase), min_age_seconds_(min_age_seconds) {}
  void Take(const std::string& /*name*/, const std::vector<std::string>& files,
            const std::vector<FileId>& spared, FileLook* entry, std::vector<bool>* gone) override {
    if (erase_ && !TrashNamed(run_)) {
      EraseEach(files, spared, entry, gone);
      return;
    }
    std::vector<FoundFile> found;
    if (!AddFiles(run_.files, files, spared, &found, &failure_)) return;
    // Reported, erased or spared, each file is told once.
    gone->assign(files.size(), true);
    if (Young(found)) {
      ++young_;
      return;
    }
    bool taken = false;
    for (const FoundFile& file : found) {
      if (!erase_ || EraseThroughGate(run_, file.name, spared)) {
        taken = true;
        report_.erased(file.name, file.found);
      } else {
        report_.failed(file.name, file.found);
      }
    }
    if (taken) ++bases_;
  }
  bool Stopped() const override { return !failure_.empty(); }
  bool Unreadable(const std::string& echo) override {
    failure_ = CannotReadFolder(run_.files, echo);
    return false;
  }
  // A folder missing or unreadable at the first search: the command failed,
  // and no dead base is reported (there would seem to be none).
  bool FirstListing(bool listed) override {
    if (!listed) unlisted_ = CannotReadFolder(run_.files, run_.Setting(kSettingEcho));
    return listed;
  }
  const std::string& unlisted() const { return unlisted_; }
  int young() const { return young_; }
  int bases() const { return bases_; }
  const std::string& failure() const { return failure_; }

 private:
  bool Young(const std::vector<FoundFile>& files) const {
    std::vector<std::string> names;
    names.reserve(files.size());
    for (const FoundFile& file : files) names.push_back(file.name);
    return BaseYoungerThan(run_.files, names, min_age_seconds_);
  }

  // With a minimum age each file is looked at first, once: the base is
  // young when its newest file is, and then none of it goes. Each look is
  // the one its erase takes. A file that is there but for the look's
  // failure ends the walk, as in AddFiles; a young base's files are done
  // with (gone), so that the later searches pass them over.
  enum class Age { kOld, kYoung, kUnknown };
  Age LookAtEach(const std::vector<std::string>& files, const std::vector<FileId>& spared,
                 std::vector<bool>* gone) {
    if (looks_.size() < files.size()) looks_.resize(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
      FileLook& look = looks_[i];
      look.Clear();
      bool there = false;
      if (run_.files.IsAmong(spared, files[i], &there, &look)) look.Clear();
      if (!there && run_.files.unreadable()) {
        failure_ = "cannot look up " + files[i] + SystemReason(run_.files);
        return Age::kUnknown;
      }
    }
    if (!BaseYoungerThan(run_.files, files, looks_, min_age_seconds_)) return Age::kOld;
    gone->assign(files.size(), true);
    return Age::kYoung;
  }

  // The erase: the gate's one lookup of each name (the walk's of its entry,
  // or the age's look) spares the run's own files and finds the path it
  // prints, the cost of the screen's purge. A file that is there but for
  // the lookup's failure ends the walk, as in AddFiles.
  void EraseEach(const std::vector<std::string>& files, const std::vector<FileId>& spared,
                 FileLook* entry, std::vector<bool>* gone) {
    const bool aged = min_age_seconds_ > 0;
    if (aged) {
      const Age age = LookAtEach(files, spared, gone);
      if (age == Age::kYoung) ++young_;
      if (age != Age::kOld) return;
    }
    bool taken = false;
    std::string path;
    for (size_t i = 0; i < files.size(); ++i) {
      const std::string& name = files[i];
      FileLook* look = aged ? &looks_[i] : entry;
      const Files::Erased erased = EraseTellingThroughGate(run_, name, spared, &path, look);
      if (erased == Files::Erased::kErased) {
        (*gone)[i] = true;
        taken = true;
        // The report takes the dot folders out.
        report_.erased(name, path);
      } else if (erased == Files::Erased::kUnknown) {
        failure_ = "cannot look up " + name + SystemReason(run_.files);
        break;
      } else if (erased == Files::Erased::kFailed) {
        // Mapping the name leaves the erase's reason as it is. Said once:
        // a later search does not meet it again.
        path = OnDisk(run_.files, name);
        (*gone)[i] = true;
        report_.failed(name, path);
      }
    }
    if (taken) ++bases_;
  }

  RunState& run_;
  const BaseFileReport report_;
  const bool erase_;
  const long long min_age_seconds_;
  // The age's look of each file of a base, kept from one base to the next.
  std::vector<FileLook> looks_;
  int young_ = 0;
  int bases_ = 0;
  std::string failure_;
  std::string unlisted_;
};

// Without an Echo folder the purge finds nothing: a report of dead bases
// would say there are none. False, the command failed, when none is named;
// one that cannot be listed the walk's first search finds (FirstListing).
bool EchoFolderNamed(const RunState& run, std::ostream& err, int* status) {
  if (!run.Setting(kSettingEcho).empty()) return true;
  err << kName << "no Echo folder named (Echo in zelvane.ctl)\n";
  *status = kCommandFileFailed;
  return false;
}

// Marks every area whose tag equals one of `tags` (in the files' set) as the
// set folds them; returns the tags that name no area.
std::vector<std::string> MarkTags(RunState& run, const std::vector<std::string>& tags) {
  const Folding& folding = run.charset.folding();
  std::vector<std::string> area_tags;
  for (const AreaRecord& area : run.area_list)
    area_tags.push_back(folding.Folded(AreaTag(area.line)));
  std::vector<std::string> missing;
  for (const std::string& tag : tags) {
    const std::string wanted = folding.Folded(tag);
    bool found = false;
    for (size_t i = 0; i < area_tags.size(); ++i) {
      if (area_tags[i] != wanted) continue;
      run.area_list[i].marked = true;
      found = true;
    }
    if (!found) missing.push_back(tag);
  }
  return missing;
}

// Prints each file erased (or, for a dry run, to be erased) as found on
// disk; a file that could not be erased fails the command. (A move to the
// trash that failed the gate has said already.)
BaseFileReport PrintFiles(RunState& run, std::ostream& out, std::ostream& err, int* status) {
  BaseFileReport report;
  report.erased = [&out](const std::string& /*name*/, const std::string& found) {
    // Copied only to take a dot folder out: --erase-dead prints thousands.
    if (HasDotFolders(found)) {
      out << WithoutDotFolders(found) << '\n';
    } else {
      out << found << '\n';
    }
  };
  report.failed = [&run, &err, status](const std::string& /*name*/, const std::string& found) {
    if (!TrashNamed(run)) {
      err << kName << "cannot erase " << WithoutDotFolders(found) << SystemReason(run.files)
          << '\n';
      LogFailure(run, "cannot erase " + WithoutDotFolders(found) + SystemReason(run.files));
    }
    *status = kCommandFileFailed;
  };
  // Said by the erase ("kept FILE: cannot look up …"): what was asked is not done.
  report.unknown = [status] { *status = kCommandFileFailed; };
  return report;
}

// Whether every file of these bases could be looked up: a folder on the way
// that cannot be read may hide one, and then nothing is to change. Nor when
// one is there and a base a kept line names cannot be looked up: that may be
// the same file. False, with the message on err.
bool BasesLookedUp(const RunState& run, const std::vector<std::string>& bases,
                   const std::vector<KeptArea>& kept, std::ostream& err) {
  bool found = false;
  for (const std::string& base : bases) {
    // Only the lookups count here: which files are spared is the erase's.
    // A failed look, as a folder on the way that cannot be searched or read,
    // is no answer: the file may be there.
    for (const std::string& name : MessageBase::FilesOf(base)) {
      FileId entry;
      FileId target;
      switch (run.files.LookUpIdentities(name, &entry, &target)) {
        case Files::Presence::kThere:
          found = found || run.files.IsFile(name);
          break;
        case Files::Presence::kAbsent:
          break;
        case Files::Presence::kUnknown:
          err << kName << "cannot look up " << name << SystemReason(run.files) << '\n';
          return false;
      }
    }
  }
  std::string failure;
  if (found) failure = KeptLookUpFailure(run, kept);
  if (!failure.empty()) err << kName << failure << '\n';
  return failure.empty();
}

// "spared 2 bases younger than 60 minutes"
std::string SparedText(int bases, int minutes) {
  return "spared " + std::to_string(bases) + (bases == 1 ? " base" : " bases") + " younger than " +
         std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes");
}

// --dead lists what the screen's purge would erase; --erase-dead erases it,
// holding the lock from before the walk to its end, and spares young bases.
int Dead(RunState& run, const Request& request, std::ostream& out, std::ostream& err) {
  const bool erase_dead = request.command == Command::kEraseDead;
  const bool erase = erase_dead && !request.dry_run;
  int status = kCommandDone;
  const auto start = [&run, erase] {
    StartUp(run, {});
    if (erase) LockAreasOrEnd(run);
  };
  const bool started = Step(run, err, &status, start);
  // PurgeMinAge, read at start-up, stands in for a --min-age not given.
  int min_age = erase_dead ? request.min_age_minutes : 0;
  if (erase_dead && !request.min_age_given && run.purge_min_age != kNoPurgeMinAge)
    min_age = run.purge_min_age;
  DeadFiles dead(run, PrintFiles(run, out, err, &status), erase, min_age * 60LL);
  const auto walk = [&run, &dead] { WalkDeadBases(run, dead); };
  const bool walked =
      started && EchoFolderNamed(run, err, &status) && Step(run, err, &status, walk);
  if (walked && !dead.unlisted().empty()) {
    err << kName << dead.unlisted() << '\n';
    status = kCommandFileFailed;
  } else if (walked && !dead.failure().empty()) {
    err << kName << dead.failure() << '\n';
    LogFailure(run, dead.failure());
    status = kCommandFileFailed;
  }
  if (erase && dead.bases() > 0) {
    LogEvent(run, "purge: " + std::to_string(dead.bases()) + " dead bases taken");
  }
  if (dead.young() > 0) err << kName << SparedText(dead.young(), min_age) << '\n';
  ReleaseRun(run);
  return status;
}

// "deleted TAG" for each area the deletion took, "would delete TAG" for a dry run.
void PrintDeleted(const RunState& run, const char* what, std::ostream& err) {
  for (const std::string& line : run.deleted_lines) {
    err << kName << what << ' ' << AreaTag(line) << '\n';
  }
}

// The backup, then the rewrite and the erasing of the deleted areas' bases:
// a failure in the first two leaves the areas file as it was and erases
// nothing. Without a complete backup nothing is changed.
bool RewriteWithBackup(RunState& run, std::ostream& err, const BaseFileReport& report,
                       int* status) {
  Failure backup;
  if (!Step(run, err, status, [&run, &backup] { backup = BackupAreasFile(run); })) return false;
  if (backup.code != 0) {
    err << kName << FailureText(run.files, backup) << '\n';
    *status = StoppedStatus(backup);
    return false;
  }
  return Step(run, err, status, [&run, &report] { RewriteAreasFileReporting(run, report); });
}

// A real deletion holds the lock from before it reads the areas file to its
// last erase; a dry run changes nothing and takes none.
bool LoadForDelete(RunState& run, const Request& request, std::ostream& err, int* status) {
  return Step(run, err, status, [&run, &request] {
    StartUp(run, {});
    if (!request.dry_run) LockAreasOrEnd(run);
    LoadAreas(run);
  });
}

int Delete(RunState& run, const Request& request, std::ostream& out, std::ostream& err) {
  int status = kCommandDone;
  if (!LoadForDelete(run, request, err, &status)) return status;
  // The tags come in the locale's set, the messages go out in it.
  std::vector<std::string> tags;
  for (const std::string& tag : request.tags) tags.push_back(run.charset.FromLocale(tag));
  std::vector<std::string> missing = MarkTags(run, tags);
  for (const std::string& tag : missing) {
    err << kName << "no area " << tag << " in " << run.areas_file.path << '\n';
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
    const std::vector<KeptArea> kept = LinesKept(run);
    BaseFileReport report = PrintFiles(run, out, err, &status);
    if (TrashNamed(run) && !request.dry_run) {
      // Standard output stays the list of what left its place.
      report.erased = [&run, &out, &err](const std::string& /*name*/, const std::string& found) {
        out << WithoutDotFolders(found) << '\n';
        err << kName << "moved " << WithoutDotFolders(found) << " to " << TrashPathOf(run, found)
            << '\n';
      };
    }
    // Told once the new areas file is in place, after what the run said before.
    report.replaced = [&run, &err] {
      PrintNotes(run, err);
      PrintDeleted(run, "deleted", err);
    };
    if (!BasesLookedUp(run, bases, kept, err)) {
      status = kCommandFileFailed;
    } else if (request.dry_run) {
      PrintDeleted(run, "would delete", err);
      EraseDeletedBases(run, bases, kept, true, report);
      PrintNotes(run, err);
    } else {
      RewriteWithBackup(run, err, report, &status);
    }
  }
  ReleaseRun(run);
  return status;
}

// Each run folder of the trash, in the order of their names (of their
// times), and the files below it. False, with the message on err, when the
// trash, or a folder in it, cannot be read; a trash that no run has moved a
// file to yet holds nothing.
bool ListTrash(RunState& run, std::ostream& out, std::ostream& err) {
  Files& files = run.files;
  std::vector<std::string> folders;
  std::string failure;
  if (!TrashRunFolders(files, run.Setting(kSettingTrash), &folders, &failure)) {
    err << kName << failure << '\n';
    return false;
  }
  std::vector<std::string> paths;
  for (const std::string& run_folder : folders) {
    if (!EntriesBelow(files, run_folder, &paths)) {
      err << kName << CannotReadFolder(files, run_folder) << '\n';
      return false;
    }
    // An undone run's folder says so after a tab: the path stays as --undo takes it.
    out << run_folder << (RunUndone(files, run_folder) ? "\tundone" : "") << '\n';
    for (const std::string& path : paths) {
      // The run's own record of what it did is no file it took.
      const std::string name = path.substr(run_folder.size());
      if (name != std::string("/") + kTrashRecordName &&
          name != std::string("/") + kTrashUndoneName) {
        out << path << '\n';
      }
    }
  }
  return true;
}

int TrashList(RunState& run, std::ostream& out, std::ostream& err) {
  int status = kCommandDone;
  if (!Step(run, err, &status, [&run] { StartUp(run, {}); })) return status;
  if (!TrashNamed(run)) {
    err << kName << "no Trash folder named (Trash in zelvane.ctl)\n";
    status = kCommandBadUsage;
  } else if (!ListTrash(run, out, err)) {
    status = kCommandFileFailed;
  }
  ReleaseRun(run);
  return status;
}

// --undo: the run folder's areas and files back, said on err; its status
// tells whether all came back.
int UndoRun(RunState& run, const Request& request, std::ostream& err) {
  int status = kCommandDone;
  if (!Step(run, err, &status, [&run] { StartUp(run, {}); })) return status;
  if (!TrashNamed(run)) {
    err << kName << "no Trash folder named (Trash in zelvane.ctl)\n";
    ReleaseRun(run);
    return kCommandBadUsage;
  }
  UndoOutcome outcome = UndoOutcome::kSomeLeft;
  // What comes back and what stays go on record as they are; anything else
  // said is a failure. A dry run records nothing.
  const auto say = [&err, &run, &request](const std::string& line) {
    err << kName << line << '\n';
    if (request.dry_run) return;
    const bool event = line.rfind("restored ", 0) == 0 || line.rfind("left ", 0) == 0;
    LogEvent(run, event ? line : "failed: " + line);
  };
  const auto undo = [&run, &request, &outcome, &say] {
    outcome = UndoTrashRun(run, UndoRequest{request.run, request.dry_run}, say);
  };
  if (Step(run, err, &status, undo)) {
    switch (outcome) {
      case UndoOutcome::kAllBack:
        status = kCommandDone;
        break;
      case UndoOutcome::kNothingToUndo:
        status = kCommandTagNotFound;
        break;
      case UndoOutcome::kNoSuchRun:
        status = kCommandBadUsage;
        break;
      case UndoOutcome::kSomeLeft:
        status = kCommandFileFailed;
        break;
    }
  }
  ReleaseRun(run);
  return status;
}

int Work(RunState& run, const Request& request, std::ostream& out, std::ostream& err,
         const std::string& name) {
  try {
    switch (request.command) {
      case Command::kList:
        return List(run, out, err);
      case Command::kDead:
      case Command::kEraseDead:
        return Dead(run, request, out, err);
      case Command::kDelete:
        return Delete(run, request, out, err);
      case Command::kTrashList:
        return TrashList(run, out, err);
      case Command::kUndo:
        return UndoRun(run, request, err);
    }
  } catch (const std::bad_alloc&) {
    err << kName << RuntimeErrorText(kErrorHeapOverflow, name) << '\n';
  } catch (...) {
    err << kName << RuntimeErrorText(kErrorUnhandled, name) << '\n';
  }
  return kCommandFileFailed;
}

// *changed tells whether the run changed the node's files.
int Run(const Request& request, Files& files, Heap& heap, std::ostream& out, std::ostream& err,
        const std::vector<std::string>& args, const std::string& locale_codeset, bool* changed) {
  QuietConsole console;
  RunState run(console, files, heap);
  LogStartOf(run, args);
  run.locale_codeset = locale_codeset;
  // Data and messages go out in the locale's set once the files' set is known.
  LocaleBuffer out_buffer(out.rdbuf(), run.charset);
  LocaleBuffer err_buffer(err.rdbuf(), run.charset);
  std::ostream locale_out(&out_buffer);
  std::ostream locale_err(&err_buffer);
  const int status = Work(run, request, locale_out, locale_err, args[0]);
  locale_err.flush();
  if (!locale_out.flush()) out.setstate(std::ios::badbit);
  *changed = run.changed;
  // The status RunCommand ends with: data that did not reach its reader fails.
  LogEnd(run, out.flush() ? status : kCommandFileFailed);
  PrintNotes(run, locale_err);
  locale_err.flush();
  return status;
}

}  // namespace

bool IsCommand(const std::vector<std::string>& args) {
  Command command;
  return !args.empty() && CommandOf(args[0], &command);
}

int RunCommand(const std::vector<std::string>& args, Files& files, Heap& heap, std::ostream& out,
               std::ostream& err_stream, const std::string& locale_codeset,
               const std::function<int()>& out_error) {
  // Messages name paths and tags as the files hold them, control bytes too.
  ShownBuffer shown(err_stream.rdbuf(), TerminalControls(locale_codeset));
  std::ostream err(&shown);
  Request request;
  std::string error;
  if (!ParseRequest(args, &request, &error)) {
    err << kName << error << '\n' << kUsage;
    return kCommandBadUsage;
  }
  bool changed = false;
  int status = Run(request, files, heap, out, err, args, locale_codeset, &changed);
  // Data that did not reach its reader (a full disk, a closed pipe) is a
  // failure too; a script that reads nothing must still know what was done.
  if (!out.flush() && status != kCommandFileFailed) {
    const std::string reason = SystemReason(out_error ? out_error() : 0);
    if (changed) {
      err << kName << "the change was made, but the standard output could not be written" << reason
          << '\n';
    } else {
      err << kName << "cannot write the standard output" << reason << '\n';
    }
    status = kCommandFileFailed;
  }
  return status;
}

}  // namespace zelvane
