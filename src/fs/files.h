// File services over POSIX with DOS path semantics (see DosPaths): erase,
// replace, rename, identify, lock, list, and the held folder. The one seam to
// the system for a node's files: every system call on one is made in
// files.cc, the reader's, the writer's and the moves' included, so that a
// fault plan reaches each. Tests hand one that fails chosen operations; the
// program runs without one.
#ifndef ZELVANE_FS_FILES_H_
#define ZELVANE_FS_FILES_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fs/dos_path.h"
#include "fs/fault_plan.h"
#include "fs/file_id.h"
#include "fs/file_key.h"
#include "fs/file_lock.h"
#include "fs/name_list.h"
#include "process/failure.h"

struct stat;

namespace zelvane {

enum class Sync { kNow, kLater };

// One look at a name (Files::IsAmong), kept so that the erase of that same
// name right after it (Files::EraseTelling) need not look again.
class FileLook {
 public:
  // Forgets the look: the next erase looks for itself.
  void Clear() { valid_ = false; }
  // What the look saw: whether a name was there (and the look not used or
  // forgotten since), whether it is a regular file or a symbolic link, and
  // its time of last change in seconds.
  bool there() const { return valid_; }
  bool regular() const;
  bool link() const;
  long long mtime() const { return mtime_; }

 private:
  friend class Files;
  bool valid_ = false;
  std::string dos_path_;
  int at_ = -1;
  std::string name_;
  std::string dir_;
  long long dir_mtime_ns_ = -1;
  unsigned mode_ = 0;
  long long mtime_ = 0;
  unsigned long long device_ = 0;
  unsigned long long inode_ = 0;
};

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
  // What an erase as the one above came to, so that its one lookup answers
  // all a caller asks: kSpared, one of the `spared`; kNoFile, nothing or a
  // folder there; kUnknown, a folder on the way could not be read (its file
  // may be there); kFailed, the plan or the unlink failed (error() tells).
  // On kErased *os_path is the path that went, as the lookup found it.
  enum class Erased { kErased, kSpared, kNoFile, kUnknown, kFailed };
  // With a `look` of this very name (and no other) its lookup is that look,
  // once: the look is cleared.
  Erased EraseTelling(std::string_view dos_path, const std::vector<FileId>& spared,
                      std::string* os_path, FileLook* look = nullptr);
  // Puts `from` in place of `to` in one step. A symbolic link at `to` stays and
  // its target is replaced; the new file takes the old one's permission bits
  // (and owner, where allowed). False when `to` was left as it was; the
  // failure names `to`.
  bool Replace(std::string_view from, std::string_view to);
  // Which file the name reaches, both ways at once, with one lookup: the
  // entry the name is (what an erase removes) and the file it leads to (the
  // same for anything but a link; *target untouched for a link that leads
  // nowhere). False when nothing is there.
  bool Identities(std::string_view dos_path, FileId* entry, FileId* target) const;
  // The same, telling "nothing is there" (no such entry, or a name on the way
  // that is no folder) from a name that could not be looked up (a folder on
  // the way not searchable or not readable, a failed look), whose file may be
  // there: kUnknown, error() telling why. The fault plan is asked first (kStat).
  enum class Presence { kThere, kAbsent, kUnknown };
  Presence LookUpIdentities(std::string_view dos_path, FileId* entry, FileId* target) const;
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
  // letters and case resolved), waiting for another run up to 5 s (as the
  // fault plan may say otherwise). The system's reason of a refusal is error().
  LockResult Lock(std::string_view dos_path, FileLock* lock) const;
  // The same, waiting `wait_ms` (0: one try).
  LockResult Lock(std::string_view dos_path, FileLock* lock, int wait_ms) const;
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

  // IsAmong (fs/file_id.h) for this name: one lookup for both answers.
  bool IsAmong(const std::vector<FileId>& ids, std::string_view dos_path, bool* there) const;
  // The same, keeping in *look the look it made of a name that is there.
  bool IsAmong(const std::vector<FileId>& ids, std::string_view dos_path, bool* there,
               FileLook* look) const;

  // For the file layer's own pieces (the text reader and writer, the moves),
  // built on the steps below. A step takes OS paths or descriptors, asks no
  // plan and leaves errno as its system call left it; a piece asks Faulted
  // before a step, as the primitives above do, and keeps what failed with
  // Failed. The steps hold no state, and no code above fs/ calls them.

  // True when the fault plan fails this operation; the failure is kept.
  bool Faulted(FileOp op, std::string_view path) const {
    return faults_ != nullptr && PlanFails(op, path);
  }
  // Keeps the failure of the file and returns false.
  bool Failed(std::string_view path, int error) const;
  // What the look at a file read before answers: as it is without a plan.
  StatAnswer AnswerStat(std::string_view dos_path) const {
    return faults_ == nullptr ? StatAnswer::kAsIs : faults_->AnswerStat(dos_path);
  }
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

  // A file opened to read, non-blocking so that a FIFO cannot hang the open;
  // with Links::kKeep a link at the name fails. -1 when it failed.
  static int OpenToRead(const std::string& os_path, Links links = Links::kFollow);
  // A file created at `name` in the folder `at` (AT_FDCWD: `name` is a path),
  // never through a link at the name: emptied later by its writer, or, when
  // `exclusive`, only where nothing stands. -1 when it failed.
  static int CreateAt(int at, const std::string& name, bool exclusive, unsigned mode);
  // A folder opened at `name` in `at` (AT_FDCWD: `name` is a path); with
  // Links::kKeep never through a link at the name. -1 when it failed.
  static int OpenFolderAt(int at, const std::string& name, Links links);
  static bool MakeFolderAt(int at, const std::string& name, unsigned mode);
  // Removes the name in `at` (AT_FDCWD: a path): a folder, when `folder`,
  // only an empty one.
  static bool RemoveAt(int at, const std::string& name, bool folder = false);
  static bool StatAt(int at, const std::string& name, struct stat* st, Links links);
  static bool StatOpen(int fd, struct stat* st);
  // What one read gave, a read cut short by a signal retried; -1 when it failed.
  static long long Read(int fd, char* buffer, size_t size);
  // Writes all of it; false, errno telling why, when not.
  static bool WriteAll(int fd, const char* data, size_t size);
  static bool Truncate(int fd);
  static bool SyncOpen(int fd);
  // Closes the descriptor; false when the close failed (a write that may
  // never have reached the disk).
  static bool Close(int fd);
  // The one copy of permission bits and owner, for a file that stands for
  // `model`: by its descriptor, or (fd -1) by its path. The owner first, as
  // a change of owner may clear the set-id bits; only root may give a file
  // away, elsewhere the owner stays ours and the group is tried.
  static void CopyModeAndOwner(int fd, const std::string& os_path, const struct stat& model);
  // The times of `model`, so that a copy's age still tells.
  static void CopyTimes(int fd, const struct stat& model);
  // A symbolic link's owner (where allowed) and times, on the link itself.
  static void CopyLinkOwnerAndTimes(int at, const std::string& name, const struct stat& model);
  // The text of the link at `os_path`, of `size` bytes as its lstat said.
  static bool ReadLink(const std::string& os_path, size_t size, std::string* text);
  static bool MakeLinkAt(const std::string& text, int at, const std::string& name);
  // Moves `from` to `name` in the folder `at` only where nothing stands: a
  // rename that does not replace, or a second name and then the first one
  // gone. False, errno telling why; EXDEV also where the file system has
  // neither: only a copy is left then.
  static bool MoveNoReplace(const std::string& from, int at, const std::string& name);
  // The path with every link and "." or ".." on it resolved.
  static bool RealPath(const std::string& path, std::string* real);
  // A listing of the folder open as `at` (its own descriptor: `at` stays
  // open), or (AT_FDCWD) at the path `dir`, "." for an empty one; nullptr
  // when it failed. Its entries one by one, "." and ".." included; nullptr
  // at the end, errno then 0, or when the read failed.
  static DIR* OpenListing(int at, const std::string& dir);
  static const char* NextEntry(DIR* listing);
  static void CloseListing(DIR* listing);
  // The names in the open folder `fd`, at `dir` (which the plan is asked
  // with: kList, then kListEntry for each entry, as ListDirectory does), in
  // the order the folder gives them; false, the failure kept, when it could
  // not be read.
  bool ListFolderAt(int fd, const std::string& dir, std::vector<std::string>* names);

  // The one sync of a folder, so that the names made and removed in it last:
  // by its open descriptor, or (fd -1) opened by its path. kChecked asks the
  // plan first (kClose, as a file's sync does) and keeps the failure. After
  // a rename of Files (kAfterRename) a failure is ignored on purpose and no
  // plan asked: the rename has happened and nothing could take it back, and
  // a folder that will not sync loses no file; the file's own sync was the
  // one that could fail the step.
  enum class FolderSync { kChecked, kAfterRename };
  bool SyncFolder(const std::string& os_dir, int fd, FolderSync how) const;

 private:
  // Where a lookup led: a name in the held folder, or (`at` being AT_FDCWD) a
  // whole OS path; `dir` is the OS folder of such a path (DirOf tells either),
  // and `dir_mtime_ns` its time of change when the lookup saw it, else -1.
  // When nothing is there, `error` tells why.
  struct Found {
    bool there = false;
    int error = 0;
    int at = -1;
    std::string name;
    std::string dir;
    long long dir_mtime_ns = -1;
  };

  bool PlanFails(FileOp op, std::string_view dos_path) const;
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
  const std::string& DirOf(const Found& found) const;
  // Whether the held folder's listing is kept (DosPaths::Keeps), asked of
  // the cache again only once it has changed: an erase asks for each name.
  bool HeldFolderKept() const;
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
  int held_fd_ = -1;
  std::string held_dos_;
  std::string held_os_;
  // What HeldFolderKept last said, and at which count of the cache's changes.
  static constexpr unsigned long kNotAsked = static_cast<unsigned long>(-1);
  mutable bool held_kept_ = false;
  mutable unsigned long held_kept_changes_ = kNotAsked;
};

// ": " and the system's text for the last failed file operation; empty when
// the system gave no reason.
std::string SystemReason(const Files& files);
// The same for an errno value kept before: empty for 0.
std::string SystemReason(int error);

// Whether the file open as `fd` is on a local file system whose times tell
// every change apart: ext2/3/4, xfs, btrfs, tmpfs, f2fs, overlay. Network,
// FUSE and FAT file systems are not.
bool KeepsFineTimes(int fd);

}  // namespace zelvane

#endif  // ZELVANE_FS_FILES_H_
