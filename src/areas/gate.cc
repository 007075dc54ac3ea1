#include "areas/gate.h"

#include <algorithm>
#include <map>
#include <set>

#include "areas/run_files.h"
#include "echoarea/area_line.h"
#include "echoarea/message_base.h"
#include "platform/files.h"
#include "run/ending.h"
#include "run/fatal.h"

namespace zelvane {
namespace {

// A debug run takes no lock: it changes nothing the operator has not
// confirmed file by file.
bool Locked(const RunState& run) { return run.Lock.held() || run.LockRefused || run.debug(); }

// The identities a name stands for: the entry itself and, for a link, the
// file it leads to.
std::vector<FileId> IdsOf(const Files& files, const std::string& name) {
  std::vector<FileId> ids;
  FileId id;
  if (files.Identify(name, Links::kKeep, &id)) ids.push_back(id);
  FileId target;
  if (files.Identify(name, Links::kFollow, &target) && !(target == id)) ids.push_back(target);
  return ids;
}

struct IdLess {
  bool operator()(const FileId& a, const FileId& b) const {
    return a.device != b.device ? a.device < b.device : a.inode < b.inode;
  }
};

// Which kept area's base reaches each file, by identity.
using Users = std::map<FileId, std::string, IdLess>;

Users UsersOf(const Files& files, const std::vector<KeptArea>& kept) {
  Users users;
  for (const KeptArea& area : kept) {
    if (area.path.empty()) continue;
    for (const char* ext : BaseExtensions) {
      for (const FileId& id : IdsOf(files, BaseFile(area.path, ext))) users.emplace(id, area.tag);
    }
  }
  return users;
}

// The tag of a kept area whose base reaches the file; null when none does.
const std::string* UserOf(const Users& users, const std::vector<FileId>& ids) {
  for (const FileId& id : ids) {
    auto it = users.find(id);
    if (it != users.end()) return &it->second;
  }
  return nullptr;
}

}  // namespace

void LockAreasOrEnd(RunState& run) {
  if (Locked(run)) return;
  const std::string path = run.AreasPath();
  switch (run.files.Lock(path, &run.Lock)) {
    case LockResult::kLocked:
    case LockResult::kNoFile:
      return;
    case LockResult::kBusy:
      ReportFatal(run, kFatalBusy);
      EndRun(run);
    case LockResult::kRefused:
      run.LockRefused = true;
      run.ListWarning =
          "Warning! Cannot lock " + path + SystemReason(run.files) + ". Going on without a lock.";
      Tell(run, run.ListWarning);
      return;
  }
}

void UnlockAreas(RunState& run) { run.Lock.Release(); }

bool EraseThroughGate(RunState& run, const std::string& name) {
  if (!Locked(run)) return false;
  const std::vector<FileId> spared = RunFileIds(run);
  return run.files.Erase(name, spared);
}

void EraseBaseThroughGate(RunState& run, const std::string& base) {
  if (base.empty() || !Locked(run)) return;
  const std::vector<FileId> spared = RunFileIds(run);
  // One name, its extension replaced: one allocation for the six.
  std::string name;
  name.reserve(base.size() + 4);
  for (const char* ext : BaseExtensions) {
    name.assign(base).append(".").append(ext);
    run.files.Erase(name, spared);
  }
}

bool ReplaceThroughGate(RunState& run, const std::string& tmp, const std::string& path) {
  if (!Locked(run)) return false;
  return run.files.Replace(tmp, path);
}

std::vector<std::string> DeletedBases(const RunState& run) {
  std::vector<std::string> bases;
  std::set<std::string> seen;
  for (const std::string& line : run.DeletedLines) {
    std::string base = AreaPath(line);
    // An area without a path names no base.
    if (!base.empty() && seen.insert(base).second) bases.push_back(std::move(base));
  }
  return bases;
}

void EraseDeletedBases(RunState& run, const std::vector<std::string>& bases,
                       const std::vector<KeptArea>& kept, bool dry, const BaseFileReport& report) {
  if (bases.empty()) return;
  const std::vector<FileId> spared = RunFileIds(run);
  const Users users = UsersOf(run.files, kept);
  std::vector<FileId> done;
  for (const std::string& base : bases) {
    for (const char* ext : BaseExtensions) {
      const std::string name = BaseFile(base, ext);
      const std::vector<FileId> ids = IdsOf(run.files, name);
      // Not there, a folder, one of the run's own, or already taken by
      // another name of it.
      if (ids.empty() || !run.files.IsFile(name) || IsAmong(spared, run.files, name) ||
          std::find(done.begin(), done.end(), ids.front()) != done.end()) {
        continue;
      }
      if (const std::string* tag = UserOf(users, ids)) {
        Tell(run, "kept " + name + ": still used by " + *tag);
        continue;
      }
      done.push_back(ids.front());
      const std::string found = run.files.MapPath(name);
      if (dry || EraseThroughGate(run, name)) {
        if (report.erased) report.erased(name, found);
      } else if (report.failed) {
        report.failed(name, found);
      }
    }
  }
}

}  // namespace zelvane
