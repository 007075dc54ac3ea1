// File services over POSIX with DOS path semantics (see DosPaths): erase,
// replace, rename, identify, lock, list, and the held folder. Tests hand them
// a fault plan that fails chosen operations; the program runs without one.
// TextReader and TextWriter read and write through them.
#ifndef ZELVANE_FS_FILES_H_
#define ZELVANE_FS_FILES_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fs/dos_path.h"
#include "process/failure.h"
#include "fs/fault_plan.h"
#include "fs/file_id.h"
#include "fs/file_key.h"
#include "fs/file_lock.h"
#include "fs/name_list.h"

struct stat;

namespace zelvane {

enum class Sync { kNow, kLater };

class Files {
 public:
  // `faults`, when given, is asked before each file operation and outlives this.
  explicit Files(std::string work_dir, std::string root_dir = "/", FaultPlan* faults = nullptr);
  ~Files();
  Files(const Files&) = delete;
  Files& operator=(const Files&) = delete;

  std::string MapPath(std::string_view dos_path) const { return paths_.Map(dos_path); }
  void MapAsWritten(std::string_view dos_path, std::string* os_path) const {
    paths_.MapAsWritten(dos_path, os_path);
  }
  const std::string& work_dir() const { return paths_.work_dir(); }
  void MapDrive(char letter, std::string folder) { paths_.MapDrive(letter, std::move(folder)); }

  // The system's reason (an errno value) for the last operation that failed;
  // 0 when it gave none (a fault of the plan without one, a file of the
  // wrong kind).
  int error() const { return failure_.error; }
  // The last failure: the DOS path it concerns and error(); its code is 0,
  // for the run to give.
  const Failure& failure() const { return failure_; }
  // Whether the last lookup (or ListDirectory) met a folder that is there but
  // could not be read: its "not there" is no answer, and error() tells why.
  bool unreadable() const { return paths_.unreadable(); }

  // Erases one file (not a directory); false when nothing was erased.
  bool Erase(std::string_view dos_path);
  // The same, but a name that IsAmong the `spared` files is passed over, and
  // no fault asked about: one lookup of the name for both.
  bool Erase(std::string_view dos_path, const std::vector<FileId>& spared);
  // Puts `from` in place of `to` in one step. A symbolic link at `to` stays and
  // its target is replaced; the new file takes the old one's permission bits
  // (and owner, where allowed). False when `to` was left as it was; the
  // failure names `to`.
  bool Replace(std::string_view from, std::string_view to);
  // Which file the name reaches; false when nothing is there. With kFollow a
  // symbolic link gives the file it names; with kKeep the link itself, which
  // is what an erase removes.
  // Both at once, with one lookup: the entry the name is and the file it
  // leads to (the same for anything but a link; *target untouched for a
  // link that leads nowhere). False when nothing is there.
  bool Identities(std::string_view dos_path, FileId* entry, FileId* target) const;
  // The same, telling "nothing is there" (no such entry, or a name on the way
  // that is no folder) from a name that could not be looked up (a folder on
  // the way not searchable or not readable, a failed look), whose file may be
  // there: kUnknown, error() telling why. The fault plan is asked first (kStat).
  enum class Presence { kThere, kAbsent, kUnknown };
  Presence LookUpIdentities(std::string_view dos_path, FileId* entry, FileId* target) const;
  bool Identify(std::string_view dos_path, Links links, FileId* id) const;
  // The path with its last name as the folder holds it, where that differs
  // only in case; the path as it is when nothing is there.
  std::string NameOnDisk(std::string_view dos_path) const;
  // True when the name reaches a folder (links followed); else error() says why.
  bool IsFolder(std::string_view dos_path) const;
  // True when the name itself (not what a link leads to) is a regular file.
  bool IsRegularFile(std::string_view dos_path) const;
  // True when the name reaches something Erase would take: any entry but a folder.
  bool IsFile(std::string_view dos_path) const;
  // A regular file's size and time of last change; false for anything else.
  bool Stat(std::string_view dos_path, FileStat* stat) const;
  // True when both names reach one file (or would, once created).
  bool SameFile(std::string_view a, std::string_view b) const;
  // Whether the two files have the same permission bits, owner and group.
  bool SameModeAndOwner(std::string_view a, std::string_view b) const;
  // Every entry name of a directory but "." and ".."; false when there is no
  // such folder or it cannot be read (unreadable() then tells which).
  bool ListDirectory(std::string_view dos_dir, std::vector<std::string>* names);
  // The same into one block: for a folder of thousands of names.
  bool ListDirectory(std::string_view dos_dir, NameList* names);

  // The key of the file the name reaches, links followed; false when there
  // is none.
  bool KeyOf(std::string_view dos_path, FileKey* key) const;
  // Takes *lock on the folder of the file the name reaches (links, drive
  // letters and case resolved), waiting for another run as long as
  // lock_wait_ms() says. The system's reason of a refusal is error().
  LockResult Lock(std::string_view dos_path, FileLock* lock) const;
  // The same, waiting `wait_ms` (0: one try).
  LockResult Lock(std::string_view dos_path, FileLock* lock, int wait_ms) const;
  int lock_wait_ms() const { return lock_wait_ms_; }
  void set_lock_wait_ms(int ms) { lock_wait_ms_ = ms; }
  // Renames `from` to `to` only when nothing is at `to`; false otherwise.
  bool RenameAside(std::string_view from, std::string_view to);
  // Puts `from` in place of `to` as it is, mode and owner included; false
  // when `to` was left as it was. With Sync::kLater the folder's sync is left
  // to Files::SyncFile of `to`.
  bool Rename(std::string_view from, std::string_view to, Sync sync = Sync::kNow);
  // Removes what stands at a name of the run's own, a folder excepted.
  bool RemoveOwn(std::string_view dos_path);
  // Whether `to` could be replaced: nothing is there, or a regular file that
  // this process may write.
  bool ReplaceableFile(std::string_view dos_path) const;

  // Makes a file written and closed before lasting, and its name in its
  // folder, as closing a TextWriter and renaming with Sync::kNow would have;
  // false, with the reason, when that failed.
  bool SyncFile(std::string_view dos_path) const;

  // Keeps the case-folding cache in step with a change this program made.
  void Changed(const std::string& os_path) { paths_.Changed(os_path); }

  // While a folder is held, the names directly in it are looked up in the
  // folder as opened once, not through its path: for a walk over thousands of
  // names in one folder. False, and nothing held, when it is no folder.
  bool HoldFolder(std::string_view dos_dir);
  void ReleaseFolder();

  // Appends `line` to the file the name reaches in one write of O_APPEND, so
  // that lines of runs at once never mix; opened for this line alone (a file
  // rotated away is made anew) and created 0600 when missing. A symbolic
  // link at the name is refused (ELOOP), nothing written through it. The plan
  // is asked before the open (kOpen) and the write (kWrite).
  bool AppendLine(std::string_view dos_path, std::string_view line);

 private:
  friend class TextReader;
  friend class TextWriter;
  friend class FileLayer;
  friend bool IsAmong(const std::vector<FileId>& ids, const Files& files, std::string_view dos_path,
                      bool* there);

  // Where a lookup led: a name in the held folder, or (`at` being AT_FDCWD) a
  // whole OS path; `dir` is the OS folder it is in, and `dir_mtime_ns` its
  // time of change when the lookup saw it, else -1. When nothing is there,
  // `error` tells why.
  struct Found {
    bool there = false;
    int error = 0;
    int at = -1;
    std::string name;
    std::string dir;
    long long dir_mtime_ns = -1;
  };

  // What the look at a file read before answers: as it is without a plan.
  StatAnswer AnswerStat(std::string_view dos_path) const {
    return faults_ == nullptr ? StatAnswer::kAsIs : faults_->AnswerStat(dos_path);
  }
  // Every file primitive asks this first; true when the fault plan fails it.
  bool Faulted(FileOp op, std::string_view dos_path) const {
    return faults_ != nullptr && PlanFails(op, dos_path);
  }
  bool PlanFails(FileOp op, std::string_view dos_path) const;
  // For the primitives: keeps the failure of the file and returns false.
  bool Failed(std::string_view dos_path, int error) const;

  // The one hook for what a whole-file read no longer does. A TextReader
  // reads its file in one system call, but a reader that read line by line
  // asked the plan before each line (kEof) and each read (kRead), and tests
  // still fail a file in its middle so. How many of `count` lines passed over
  // are to be asked about: all with a plan, none without.
  size_t LinesThePlanAsks(size_t count) const { return faults_ == nullptr ? 0 : count; }
  // Whether the plan fails the next line's end test, or, short of the end,
  // its read; *op then tells which. Asked for every line: without a plan it
  // costs no call.
  bool LineFaulted(std::string_view dos_path, bool at_end, FileOp* op) const {
    return faults_ != nullptr && PlanFailsLine(dos_path, at_end, op);
  }
  bool PlanFailsLine(std::string_view dos_path, bool at_end, FileOp* op) const;

  // lstat of where the name leads, which the result tells. Not there, with
  // the reason, also when a folder on the way could not be read.
  Found LookUp(std::string_view dos_path, struct stat* st) const;
  // stat of where the name leads (links followed), errno as the stat left it.
  bool StatOf(std::string_view dos_path, struct stat* st) const;
  // Whether the name is directly in the held folder; its part there then
  // goes to *name.
  bool InHeldFolder(std::string_view dos_path, std::string* name) const;
  static bool StatFoundDir(const Found& found, struct stat* st);
  // The identities of the name a lookup found, whose lstat is `st`; true.
  static bool FoundIdentities(const Found& found, const struct stat& st, FileId* entry,
                              FileId* target);
  // IsAmong for the name a lookup found, whose lstat is `st`.
  static bool FoundAmong(const Found& found, const std::vector<FileId>& ids, const struct stat& st);
  // Rename and RenameAside: `over` replaces what stands at `to`.
  bool Move(std::string_view from, std::string_view to, bool over, Sync sync);

  FaultPlan* faults_;
  mutable Failure failure_;
  DosPaths paths_;
  int lock_wait_ms_ = 5000;
  int held_fd_ = -1;
  std::string held_dos_;
  std::string held_os_;
};

// ": " and the system's text for the last failed file operation; empty when
// the system gave no reason.
std::string SystemReason(const Files& files);
// The same for an errno value kept before: empty for 0.
std::string SystemReason(int error);

// For the file layer's pieces outside Files (fs/moves): they ask the
// fault plan and keep their failures as the primitives of Files do.
class FileLayer {
 public:
  static bool Faulted(const Files& files, FileOp op, std::string_view path) {
    return files.Faulted(op, path);
  }
  static bool Failed(const Files& files, std::string_view path, int error) {
    return files.Failed(path, error);
  }
};

}  // namespace zelvane

#endif  // ZELVANE_FS_FILES_H_
