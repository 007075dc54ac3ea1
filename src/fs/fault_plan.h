// The seam through which tests fail file operations: the file services ask a
// plan, when they were given one, before each operation. The program runs
// without a plan.
#ifndef ZELVANE_FS_FAULT_PLAN_H_
#define ZELVANE_FS_FAULT_PLAN_H_

#include <string_view>

namespace zelvane {

// kListEntry is the read of the next entry of a folder's listing, asked with
// the folder's path: a listing that fails part way.
enum class FileOp {
  kOpen,
  kCreate,
  // A text file is read whole when it is opened; these two are asked for
  // each of its lines, as a reader that read line by line met them (the file
  // layer's one hook, Files::LineFaulted): the read of a line, and the test
  // for the end before it.
  kRead,
  kEof,
  kWrite,
  // A writer's close completes its file; a reader's follows its one read.
  kClose,
  kErase,
  kRename,
  kList,
  kListEntry,
  // The flock of the areas file's folder: with no reason, or one of a file
  // system that knows no locks, it is refused; with another, it failed.
  kLock,
  // The look at a file's key before it is replaced, and the look at a file
  // read before, by its name, that tells whether it still holds what was read;
  // and the look-up of a file that a line left in the areas file may name
  // (Files::LookUpIdentities).
  kStat,
  // The sync of a file written before and closed without one.
  kSync,
  // The open of the areas file's folder for its lock, asked before kLock.
  kLockFolder,
};

// What a plan makes of the look at a file read before: the look as it is, a
// failed look (the file is read again), or "unchanged", whatever the file holds.
enum class StatAnswer { kAsIs, kFails, kUnchanged };

class FaultPlan {
 public:
  virtual ~FaultPlan() = default;
  // True when this operation on this DOS path is to fail.
  virtual bool Fails(FileOp op, std::string_view dos_path) = 0;
  // The system's reason (an errno value) that the failure Fails just made
  // gives; 0 for none.
  virtual int error() const { return 0; }
  // Asked for the look at a file read before. A plan times nothing, and
  // whether a key is trusted depends on the time a file was written: by
  // default the look fails, and a test sees the file read at every turn.
  virtual StatAnswer AnswerStat(std::string_view /*dos_path*/) { return StatAnswer::kFails; }
  // How long a lock that another run holds is waited for, `wait_ms` being
  // the program's own wait: a test that holds the lock itself may cut it.
  virtual int LockWaitMs(int wait_ms) { return wait_ms; }
};

}  // namespace zelvane

#endif  // ZELVANE_FS_FAULT_PLAN_H_
