#include "areas/undo.h"

#include <algorithm>
#include <set>
#include <utility>

#include "areas/areas_file.h"
#include "areas/gate.h"
#include "areas/loader.h"
#include "areas/trash_record.h"
#include "echoarea/area_line.h"
#include "echoarea/message_base.h"
#include "fs/dos_path.h"
#include "fs/moves.h"
#include "fs/text_lines.h"
#include "fs/text_reader.h"
#include "run/fatal.h"

namespace zelvane {
namespace {

using Say = std::function<void(const std::string&)>;

// Every line an undo tells about what came back or stayed is made here, the
// one place that a record of the run can take them from too.
void SayRestored(const Say& say, const std::string& what, bool dry) {
  say((dry ? "would restore " : "restored ") + what);
}
void SayLeft(const Say& say, const std::string& what, const std::string& reason, bool dry) {
  say((dry ? "would leave " : "left ") + what + " in the trash: " + reason);
}

// Something stands at the name: a file, a link or a folder.
bool Taken(const Files& files, const std::string& path) {
  return files.IsFile(path) || files.IsFolder(path);
}

// Whether a file is there, as a name that reaches something; kUnknown when
// a folder on its way cannot be read.
Files::Presence PresenceOf(const Files& files, const std::string& path) {
  FileId entry;
  FileId target;
  return files.LookUpIdentities(path, &entry, &target);
}

// The run folder the request names, as *folder, and kAllBack to go on;
// any other outcome, said, when there is none to undo.
UndoOutcome ChooseFolder(RunState& run, const UndoRequest& request, std::string* folder,
                         const Say& say) {
  Files& files = run.files;
  std::vector<std::string> folders;
  std::string failure;
  if (!TrashRunFolders(files, run.Setting(kSettingTrash), &folders, &failure)) {
    say(failure);
    return UndoOutcome::kSomeLeft;
  }
  if (!request.run.empty()) {
    std::string wanted = request.run;
    while (wanted.size() > 1 && wanted.back() == '/') wanted.pop_back();
    const auto named = std::find_if(
        folders.begin(), folders.end(),
        [&wanted](const std::string& f) { return f == wanted || LastName(f) == wanted; });
    if (named == folders.end()) {
      say("no run " + request.run + " in the trash");
      return UndoOutcome::kNoSuchRun;
    }
    *folder = *named;
  } else {
    const auto open = std::find_if(folders.rbegin(), folders.rend(),
                                   [&files](const std::string& f) { return !RunUndone(files, f); });
    if (open == folders.rend()) {
      say(folders.empty() ? "nothing to undo" : folders.back() + ": already undone");
      return UndoOutcome::kNothingToUndo;
    }
    *folder = *open;
  }
  if (RunUndone(files, *folder)) {
    say(*folder + ": already undone");
    return UndoOutcome::kNothingToUndo;
  }
  return UndoOutcome::kAllBack;
}

// Reads a whole file into *bytes; false, said, when it cannot be read.
bool ReadWhole(Files& files, const std::string& path, std::string* bytes, const Say& say) {
  TextReader reader(Character26::kOrdinary);
  if (!reader.Open(files, path)) {
    say("cannot read " + path + SystemReason(files));
    return false;
  }
  bytes->assign(reader.bytes());
  reader.Close();
  return true;
}

// What the areas file says of the tags as it stands: each area line's text,
// and each tag it defines, as the files' set folds it.
struct AreasNow {
  std::set<std::string> lines;
  std::set<std::string> tags;
};

AreasNow AreasNowOf(const RunState& run, std::string_view bytes) {
  AreasNow now;
  for (size_t pos = TextStart(bytes); pos < bytes.size();) {
    const std::string_view line = TextLineAt(bytes, &pos);
    if (!IsAreaLine(line)) continue;
    now.lines.emplace(line);
    now.tags.insert(run.charset.folding().Folded(AreaTagView(line)));
  }
  return now;
}

// Why an area's files cannot come back: a file of its base stands at its
// path, one that is in the trash still or one it never had. Empty when none
// does.
std::string BlockingFile(const RunState& run, std::string folder, const RemovedLine& removed) {
  const Files& files = run.files;
  for (const std::string& file : removed.files) {
    switch (PresenceOf(files, folder + file)) {
      case Files::Presence::kThere:
        if (Taken(files, file)) return file + " exists";
        break;
      case Files::Presence::kAbsent:
        break;
      case Files::Presence::kUnknown:
        return "cannot look up " + folder.append(file) + SystemReason(files);
    }
  }
  const std::string base = AreaPath(WithoutLineEnd(removed.line));
  if (base.empty()) return {};
  for (const std::string& name : MessageBase::FilesOf(base)) {
    const std::string path = AbsoluteEntryPath(files.MapPath(name));
    if (std::find(removed.files.begin(), removed.files.end(), path) == removed.files.end() &&
        Taken(files, name)) {
      return path + " exists";
    }
  }
  return {};
}

class Undo {
 public:
  Undo(RunState& run, std::string folder, bool dry, const Say& say)
      : run_(run), files_(run.files), folder_(std::move(folder)), dry_(dry), say_(say) {}

  // Each area of the record, its files moved back when none stands in
  // their way and its tag is not defined again.
  bool Areas(const TrashRecord& record) {
    if (record.lines.empty()) return true;
    std::string bytes;
    if (!ReadWhole(files_, run_.areas_file.path, &bytes, say_)) return false;
    const AreasNow now = AreasNowOf(run_, bytes);
    const std::string here = AbsoluteEntryPath(files_.MapPath(run_.areas_file.path));
    for (const RemovedLine& removed : record.lines) {
      for (const std::string& file : removed.files) claimed_.insert(folder_ + file);
      const std::string_view text = WithoutLineEnd(removed.line);
      const std::string tag = AreaTag(text);
      // Back already, by an undo that was cut short before its end.
      const bool there = now.lines.count(std::string(text)) != 0;
      std::string reason;
      if (record.areas != here) {
        reason = "its areas file was " + record.areas;
      } else if (!there && now.tags.count(run_.charset.folding().Folded(tag)) != 0) {
        reason = "the tag is defined again";
      } else {
        reason = BlockingFile(run_, folder_, removed);
      }
      bool whole = reason.empty();
      if (!whole) {
        SayLeft(say_, tag, reason, dry_);
      } else {
        // Past a file that failed the others go all the same: fewer for the
        // next undo to move.
        for (const std::string& file : removed.files) whole = Back(file) && whole;
      }
      if (!whole) {
        all_ = false;
        // A line that stands already is a neighbour like any other.
        if (!there) left_.push_back(&removed);
      } else if (!there) {
        back_.push_back(&removed);
      }
    }
    return true;
  }

  // The files no area of the record has: a purge's, each on its own.
  bool LooseFiles() {
    std::vector<std::string> entries;
    if (!EntriesBelow(files_, folder_, &entries)) {
      say_("cannot read folder " + folder_ + SystemReason(files_));
      return false;
    }
    for (const std::string& entry : entries) {
      if (claimed_.count(entry) != 0 || entry.compare(0, folder_.size() + 1, folder_ + "/") != 0) {
        continue;
      }
      const std::string path = entry.substr(folder_.size());
      // The run's own, beside the paths: its record and its backup's copy.
      if (path.find('/', 1) == std::string::npos) continue;
      if (Taken(files_, path)) {
        SayLeft(say_, path, path + " exists", dry_);
        all_ = false;
      } else if (!Back(path)) {
        all_ = false;
      }
    }
    return true;
  }

  // The lines of the areas whose files all came back, in one replace.
  void Lines() {
    if (back_.empty()) return;
    if (!dry_) {
      ReplaceAreasFileWith(
          run_, [this](std::string_view bytes) { return WithLinesBack(bytes, back_, left_); });
    }
    for (const RemovedLine* removed : back_) {
      SayRestored(say_, AreaTag(WithoutLineEnd(removed->line)), dry_);
    }
  }

  bool all() const { return all_; }

 private:
  // Moves a file of the record back; one not in the trash came back before.
  bool Back(const std::string& path) {
    const std::string from = folder_ + path;
    switch (PresenceOf(files_, from)) {
      case Files::Presence::kThere:
        break;
      case Files::Presence::kAbsent:
        return true;
      case Files::Presence::kUnknown:
        say_("cannot look up " + from + SystemReason(files_));
        return false;
    }
    if (!dry_ && !RestoreThroughGate(run_, from, path)) {
      say_("cannot move " + from + " back to " + path + SystemReason(files_));
      return false;
    }
    SayRestored(say_, path, dry_);
    return true;
  }

  RunState& run_;
  Files& files_;
  const std::string folder_;
  const bool dry_;
  const Say& say_;
  std::set<std::string> claimed_;
  std::vector<const RemovedLine*> back_;
  std::vector<const RemovedLine*> left_;
  bool all_ = true;
};

}  // namespace

bool TrashRunFolders(Files& files, const std::string& trash, std::vector<std::string>* folders,
                     std::string* failure) {
  folders->clear();
  std::vector<std::string> names;
  if (!files.ListDirectory(trash, &names)) {
    // Nothing at the name at all: no run has made its folder there yet.
    if (!files.unreadable() && !files.IsFile(trash) && !files.IsFolder(trash)) return true;
    *failure = "cannot read folder " + trash + SystemReason(files);
    return false;
  }
  std::sort(names.begin(), names.end());
  const std::string folder = WithoutDotFolders(files.MapPath(trash));
  for (const std::string& name : names) {
    std::string in_trash = trash;
    in_trash.append("\\").append(name);
    if (IsTrashRunName(name) && files.IsFolder(in_trash)) {
      std::string run_folder = folder;
      folders->push_back(run_folder.append("/").append(name));
    }
  }
  return true;
}

bool RunUndone(const Files& files, const std::string& folder) {
  return files.IsFile(folder + "/" + kTrashUndoneName);
}

UndoOutcome UndoTrashRun(RunState& run, const UndoRequest& request, const Say& say) {
  const bool dry = request.dry_run;
  // Two undos never take one run folder at once.
  if (!dry) LockAreasOrEnd(run);
  std::string folder;
  const UndoOutcome chosen = ChooseFolder(run, request, &folder, say);
  if (chosen != UndoOutcome::kAllBack) return chosen;
  TrashRecord record;
  const std::string record_path = folder + "/" + kTrashRecordName;
  if (run.files.IsFile(record_path)) {
    std::string bytes;
    if (!ReadWhole(run.files, record_path, &bytes, say)) return UndoOutcome::kSomeLeft;
    if (!ParseTrashRecord(bytes, &record)) {
      say("cannot read " + record_path + ": it is no record of a run");
      return UndoOutcome::kSomeLeft;
    }
  }
  if (!dry) {
    const Failure backup = BackupAreasFile(run);
    if (backup.code != 0) {
      say(FailureText(run.files, backup));
      return UndoOutcome::kSomeLeft;
    }
  }
  Undo undo(run, folder, dry, say);
  // The areas' files first: a line back without its files would have its
  // tosser make them anew, which the next undo would take for another's.
  if (!undo.Areas(record) || !undo.LooseFiles()) return UndoOutcome::kSomeLeft;
  undo.Lines();
  if (!undo.all()) return UndoOutcome::kSomeLeft;
  if (!dry && !MarkUndoneThroughGate(run, folder)) {
    say("cannot mark " + folder + " undone" + SystemReason(run.files));
    return UndoOutcome::kSomeLeft;
  }
  return UndoOutcome::kAllBack;
}

}  // namespace zelvane
