#include "areas/gate.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "areas/run_files.h"
#include "echoarea/area_line.h"
#include "echoarea/message_base.h"
#include "fs/dos_path.h"
#include "fs/files.h"
#include "fs/moves.h"
#include "fs/temp_file.h"
#include "process/local_time.h"
#include "process/process.h"
#include "run/ending.h"
#include "run/fatal.h"
#include "run/run_log.h"
#include "terminal/console.h"

namespace zelvane {
namespace {

// How many runs of one process may make their trash folders within one second.
constexpr int kMaxRunsASecond = 99;

// How often a run kept waiting for the lock tries it again and looks for Esc.
constexpr int kLockPollMs = 50;

// A debug run too changes a file only under the lock: it takes it for what
// the operator confirmed.
bool Locked(const RunState& run) { return run.lock.held() || run.lock_refused; }

// A change may be made: the lock is held, and the backup the run wrote at its
// start is synced first, so that no crash after the change can leave a
// backup short of the file as it was. A failed sync ends the run before any
// change, the run's own temporary file `own` (when given) taken back.
bool MayChange(RunState& run, TempFile* own = nullptr) {
  if (!Locked(run)) return false;
  if (run.unsynced_backup.empty()) return true;
  if (!SyncWritten(run.files, run.unsynced_backup)) {
    ReportFatal(run, kFatalBackupWrite);
    if (own != nullptr) own->Remove();
    EndRun(run);
  }
  run.unsynced_backup.clear();
  return true;
}

// The identities a name stands for, in *ids: the entry itself and, for a
// link, the file it leads to; none unless it is there.
Files::Presence IdsOf(const Files& files, const std::string& name, std::vector<FileId>* ids) {
  ids->clear();
  FileId entry;
  FileId target;
  const Files::Presence presence = files.LookUpIdentities(name, &entry, &target);
  if (presence != Files::Presence::kThere) return presence;
  ids->push_back(entry);
  if (!(target == FileId{}) && !(target == entry)) ids->push_back(target);
  return presence;
}

// Which kept line's base reaches each file, by identity; and why the first
// base that could not be looked up could not, for it may reach any of them.
struct Users {
  std::map<FileId, std::string> by_id;
  std::string unknown;
};

Users UsersOf(const Files& files, const std::vector<KeptArea>& kept) {
  Users users;
  for (const KeptArea& area : kept) {
    if (area.path.empty()) continue;
    std::vector<FileId> ids;
    for (const char* ext : MessageBase::Extensions()) {
      const Files::Presence presence = IdsOf(files, MessageBase::File(area.path, ext), &ids);
      for (const FileId& id : ids) users.by_id.emplace(id, area.tag);
      if (presence == Files::Presence::kUnknown && users.unknown.empty()) {
        users.unknown = "cannot look up " + area.path + " of " + area.tag + SystemReason(files);
      }
    }
  }
  return users;
}

// The tag of a kept line whose base reaches the file; null when none does.
const std::string* UserOf(const Users& users, const std::vector<FileId>& ids) {
  for (const FileId& id : ids) {
    auto it = users.by_id.find(id);
    if (it != users.by_id.end()) return &it->second;
  }
  return nullptr;
}

// Where a file at the absolute path `from` goes in the run's folder of the
// trash: below it, by its whole path.
std::string InTrash(const std::string& folder, const std::string& from) {
  return folder + (from[0] == '/' ? "" : "/") + from;
}

// The run's folder of the trash: made, with a copy of the backup beside what
// will come, at the first file moved there, and held for the run. Null, with
// the system's reason in *reason, when it cannot be made whole; then nothing
// of it is left.
const FolderHandle* TrashRunFolder(RunState& run, int* reason) {
  if (run.trash_run.held()) return &run.trash_run;
  Files& files = run.files;
  const std::string trash = files.MapPath(run.Setting(kSettingTrash));
  FolderHandle at;
  *reason = 0;
  // The trash may be named by a link: it is followed here, once.
  if (!MakeFolderChain(files, trash) || !HoldFolderAt(files, trash, &at)) {
    *reason = files.error();
    return nullptr;
  }
  const std::string stem = UtcStamp() + "-" + std::to_string(ProcessId());
  std::string name = stem;
  FolderHandle folder;
  // Runs of one process within a second (tests do that) get one each.
  for (int n = 2; !MakeHeldFolder(files, at, name, &folder); ++n) {
    if (files.error() != EEXIST || n > kMaxRunsASecond) {
      *reason = files.error();
      return nullptr;
    }
    name = stem + "-" + std::to_string(n);
  }
  const std::string& bak = run.areas_file.bak;
  if (files.IsFile(bak)) {
    const std::string from = files.MapPath(bak);
    if (!CopyNewInto(files, from, folder, LastName(from))) {
      // The copy's reason, not the removal's, is the one to tell.
      *reason = files.error();
      folder.Release();
      RemoveEmptyFolder(files, at, name);
      return nullptr;
    }
  }
  run.trash_run = std::move(folder);
  return &run.trash_run;
}

// Said, and on record.
void TellFailure(RunState& run, const std::string& text) {
  Tell(run, text);
  LogFailure(run, text);
}

// Moves a file into the run's folder of the trash, below its whole path;
// a file that cannot be moved stays where it is, and the run says so. The
// run's own files are spared as an erase spares them; a name that reaches
// nothing, or a folder, is no file to move, and nothing is said.
bool MoveToTrash(RunState& run, const std::string& name, const std::vector<FileId>& spared) {
  Files& files = run.files;
  bool there = false;
  if (IsAmong(spared, files, name, &there) || !there || !files.IsFile(name)) return false;
  const std::string mapped = files.MapPath(name);
  const std::string from = AbsoluteEntryPath(mapped);
  const auto cannot = [&run, &from](int error) {
    TellFailure(run, "cannot move " + from + " to the trash" + SystemReason(error));
    return false;
  };
  int reason = 0;
  const FolderHandle* folder = TrashRunFolder(run, &reason);
  if (folder == nullptr) return cannot(reason);
  switch (MoveNoReplaceBelow(files, from, *folder, from.substr(from.find_first_not_of('/')))) {
    case MoveResult::kMoved:
      break;
    case MoveResult::kFailed:
      return cannot(files.error());
    case MoveResult::kNotRegular:
      TellFailure(run, from + " is not a regular file; it stays");
      return false;
  }
  // The folder as the run names it may be another spelling of the real one.
  files.Changed(mapped);
  LogEvent(run, "moved " + from + " to " + InTrash(folder->path(), from));
  return true;
}

// Erases the file, on record; a `look` the walk made of this name just now
// is the erase's own.
Files::Erased EraseOnRecord(RunState& run, const std::string& name,
                            const std::vector<FileId>& spared, std::string* os_path,
                            FileLook* look) {
  // Named while it is there: a name in another case reaches it only then.
  const bool logged = !run.log.file.empty();
  const std::string path = logged ? AbsoluteEntryPath(run.files.MapPath(name)) : "";
  const Files::Erased erased = run.files.EraseTelling(name, spared, os_path, look);
  if (logged && erased == Files::Erased::kErased) LogEvent(run, "erased " + path);
  return erased;
}

// What an erase does: the file goes, or, with a trash, goes there.
bool TakeAway(RunState& run, const std::string& name, const std::vector<FileId>& spared,
              FileLook* look = nullptr) {
  if (TrashNamed(run)) return MoveToTrash(run, name, spared);
  return EraseOnRecord(run, name, spared, nullptr, look) == Files::Erased::kErased;
}

}  // namespace

bool TrashNamed(const RunState& run) { return !run.Setting(kSettingTrash).empty(); }

bool IsTrashRunName(std::string_view name) {
  const auto digits = [](std::string_view part) {
    return !part.empty() &&
           std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (name.size() < 18 || name[8] != 'T' || name.substr(15, 2) != "Z-") return false;
  if (!digits(name.substr(0, 8)) || !digits(name.substr(9, 6))) return false;
  const std::string_view id = name.substr(17);
  const size_t dash = id.find('-');
  return digits(id.substr(0, dash)) &&
         (dash == std::string_view::npos || digits(id.substr(dash + 1)));
}

namespace {

// What a try at the lock leaves the run with, busy aside: the lock, a run
// without one after a warning, or its end. A folder that is not there is the
// areas file not found; any failure but a refusal keeps the run from changing
// anything without the lock.
void TakeLockResult(RunState& run, const std::string& path, LockResult result) {
  switch (result) {
    case LockResult::kLocked:
    case LockResult::kNoFile:
    case LockResult::kBusy:
      return;
    case LockResult::kNoFolder:
      ReportFatal(run, kFatalNoAreasFile);
      EndRun(run);
    case LockResult::kFailed:
      ReportFatal(run, kFatalLock);
      EndRun(run);
    case LockResult::kRefused: {
      run.lock_refused = true;
      const std::string warning =
          "Warning! Cannot lock " + path + SystemReason(run.files) + ". Going on without a lock.";
      // The first warning found stands on the list.
      if (run.list_warning.empty()) run.list_warning = warning;
      Tell(run, warning);
      return;
    }
  }
}

// Reads the key that is waiting; true for Esc (an extended key is read whole).
bool EscTyped(Console& console) {
  const uint8_t key = console.ReadKey();
  if (key == 0) console.ReadKey();
  return key == kEsc;
}

}  // namespace

void LockAreasOrEnd(RunState& run) {
  if (Locked(run)) return;
  const std::string& path = run.areas_file.path;
  const LockResult result = run.files.Lock(path, &run.lock);
  if (result == LockResult::kBusy) {
    ReportFatal(run, kFatalBusy);
    EndRun(run);
  }
  TakeLockResult(run, path, result);
}

bool LockAreasOrWait(RunState& run) {
  if (Locked(run)) return true;
  const std::string& path = run.areas_file.path;
  Console& console = run.console;
  bool said = false;
  for (;;) {
    const LockResult result = run.files.Lock(path, &run.lock, 0);
    if (result != LockResult::kBusy) {
      TakeLockResult(run, path, result);
      return true;
    }
    if (!said) {
      // Only a key typed once the line is up gives up.
      console.DiscardPendingInput();
      console.WriteLine(
          run.charset.ToCells(path + " is in use by another run; waiting. Esc gives up."));
      said = true;
    }
    if (console.WaitForKey(kLockPollMs) && EscTyped(console)) return false;
  }
}

void UnlockAreas(RunState& run) { run.lock.Release(); }

bool EraseThroughGate(RunState& run, const std::string& name, const std::vector<FileId>& spared) {
  if (!MayChange(run) || !TakeAway(run, name, spared)) return false;
  run.changed = true;
  return true;
}

Files::Erased EraseTellingThroughGate(RunState& run, const std::string& name,
                                      const std::vector<FileId>& spared, std::string* os_path,
                                      FileLook* look) {
  if (!MayChange(run)) return Files::Erased::kFailed;
  const Files::Erased erased = EraseOnRecord(run, name, spared, os_path, look);
  if (erased == Files::Erased::kErased) run.changed = true;
  return erased;
}

size_t EraseFilesThroughGate(RunState& run, const std::vector<std::string>& files,
                             const std::vector<FileId>& spared, FileLook* look,
                             std::vector<bool>* gone) {
  if (!MayChange(run)) return 0;
  size_t taken = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string& name = files[i];
    if (TakeAway(run, name, spared, look)) {
      if (gone != nullptr) (*gone)[i] = true;
      ++taken;
    } else {
      SayEraseFailed(run, name, spared);
    }
  }
  return taken;
}

void SayEraseFailed(RunState& run, const std::string& name, const std::vector<FileId>& spared) {
  if (TrashNamed(run)) return;
  // The erase's reason, before the look that tells whether it is to be said.
  const int error = run.files.error();
  bool there = false;
  if (IsAmong(spared, run.files, name, &there) || !there || !run.files.IsFile(name)) return;
  run.console.WriteLine(run.charset.ToCells("Cannot erase " + name + SystemReason(error)));
  LogFailure(run, "cannot erase " + name + SystemReason(error));
}

std::string TrashPathOf(const RunState& run, const std::string& found) {
  return InTrash(run.trash_run.path(), AbsoluteEntryPath(found));
}

bool ReplaceThroughGate(RunState& run, TempFile& tmp, const std::string& path) {
  if (!MayChange(run, &tmp) || !tmp.ReplaceInto(path)) return false;
  run.changed = true;
  return true;
}

const char* const kTrashRecordName = "zelvane.run";
const char* const kTrashUndoneName = "zelvane.undone";

namespace {

// Writes a small file of the run's own into a run folder of the trash: under
// a name of its own first, synced, then renamed to `name`, so that a record
// is there whole or not at all.
bool WriteIntoTrash(RunState& run, const std::string& folder, const std::string& name,
                    std::string_view bytes) {
  TempFile fresh(run.files, folder + "/" + name + ".new");
  // Left by a run that died while writing it, under the lock as this one is.
  RemoveLeftOver(run.files, fresh.name());
  return fresh.Create(run.areas_file.path) && fresh.Write(bytes) && fresh.Close() &&
         fresh.RenameOver(folder + "/" + name);
}

}  // namespace

bool RecordInTrash(RunState& run, const std::string& name, std::string_view bytes, int* reason) {
  *reason = 0;
  if (!MayChange(run)) return false;
  const FolderHandle* folder = TrashRunFolder(run, reason);
  if (folder == nullptr) return false;
  if (WriteIntoTrash(run, folder->path(), name, bytes)) return true;
  *reason = run.files.error();
  return false;
}

bool RestoreThroughGate(RunState& run, const std::string& from, const std::string& to) {
  if (!MayChange(run)) return false;
  Files& files = run.files;
  // The folder it goes back to is the node's as it stands now: a link there
  // the operator made is followed, once.
  FolderHandle into;
  if (!HoldFolderAt(files, DirName(to), &into)) return false;
  if (MoveNoReplaceBelow(files, from, into, LastName(to)) != MoveResult::kMoved) return false;
  files.Changed(to);
  run.changed = true;
  return true;
}

bool MarkUndoneThroughGate(RunState& run, const std::string& folder) {
  return MayChange(run) && WriteIntoTrash(run, folder, kTrashUndoneName, "");
}

bool KeptAreaOf(std::string_view line, KeptArea* area) {
  const std::string_view path = LinePathView(line);
  if (path.empty()) return false;
  area->tag = std::string(LineTagView(line));
  area->path = std::string(path);
  return true;
}

std::string KeptLookUpFailure(const RunState& run, const std::vector<KeptArea>& kept) {
  return UsersOf(run.files, kept).unknown;
}

std::vector<std::string> DeletedBases(const RunState& run) {
  std::vector<std::string> bases;
  std::set<std::string> seen;
  for (const std::string& line : run.deleted_lines) {
    std::string base = AreaPath(line);
    // An area without a path names no base.
    if (!base.empty() && seen.insert(base).second) bases.push_back(std::move(base));
  }
  return bases;
}

void EraseDeletedBases(RunState& run, const std::vector<std::string>& bases,
                       const std::vector<KeptArea>& kept, bool dry, const BaseFileReport& report) {
  if (bases.empty()) return;
  // Finding the run's own files, and which kept area reaches which file,
  // costs a look at each of their files: done only once a deleted area has a
  // file there, which is still after the replace, as the identities must be.
  std::optional<std::vector<FileId>> spared;
  std::optional<Users> users;
  std::vector<FileId> done;
  std::vector<FileId> ids;
  for (const std::string& base : bases) {
    for (const char* ext : MessageBase::Extensions()) {
      const std::string name = MessageBase::File(base, ext);
      const auto keep = [&run, dry, &name](const std::string& why) {
        std::string text = dry ? "would keep " : "kept ";
        text.append(name).append(": ").append(why);
        Tell(run, text);
        if (!dry) LogEvent(run, text);
      };
      // A file that cannot be looked up may be there: it is not taken for
      // one that is not, and stays.
      if (IdsOf(run.files, name, &ids) == Files::Presence::kUnknown) {
        keep("cannot look up " + name + SystemReason(run.files));
        if (report.unknown) report.unknown();
        continue;
      }
      if (ids.empty() || !run.files.IsFile(name)) continue;
      if (!spared) spared = RunFileIds(run);
      // One of the run's own (the name or what it leads to), or already
      // taken by another name of it.
      if (std::find_first_of(ids.begin(), ids.end(), spared->begin(), spared->end()) != ids.end() ||
          std::find(done.begin(), done.end(), ids.front()) != done.end()) {
        continue;
      }
      if (!users) users = UsersOf(run.files, kept);
      if (const std::string* tag = UserOf(*users, ids)) {
        keep("still used by " + *tag);
        continue;
      }
      if (!users->unknown.empty()) {
        keep(users->unknown);
        if (report.unknown) report.unknown();
        continue;
      }
      done.push_back(ids.front());
      const std::string found = run.files.MapPath(name);
      if (dry || EraseThroughGate(run, name, *spared)) {
        if (report.erased) report.erased(name, found);
      } else if (report.failed) {
        report.failed(name, found);
      }
    }
  }
}

}  // namespace zelvane
