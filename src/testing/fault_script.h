// A fault plan for tests: fails chosen file operations once each, counts
// every operation and can record them in order.
#ifndef ZELVANE_TESTING_FAULT_SCRIPT_H_
#define ZELVANE_TESTING_FAULT_SCRIPT_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "fs/fault_plan.h"

namespace zelvane {

// One file operation as the plan saw it: its kind and the DOS path asked for.
struct FileOperation {
  FileOp op;
  std::string path;
};

class FaultScript : public FaultPlan {
 public:
  // The nth call from now of `op` whose DOS path contains `path_part` fails,
  // once, with the system's reason `error` (0: none).
  void FailOn(FileOp op, int nth = 1, std::string path_part = "", int error = 0);
  // Before the nth call from now of `op` whose DOS path contains `path_part`
  // is asked about, `hook` runs, once: another process changing the disk
  // between two steps.
  void Before(FileOp op, int nth, std::string path_part, std::function<void()> hook);
  // The nth file operation from now, of any kind, fails, once.
  void FailNthOperation(long nth) { fail_at_operation_ = operations_ + nth; }
  // File operations asked about so far (each counted whether or not it failed).
  long operations() const { return operations_; }
  // From now on every operation is also recorded, in order, so that a test can
  // fail each one in turn and know what it failed.
  void RecordOperations() { recording_ = true; }
  const std::vector<FileOperation>& recorded() const { return recorded_; }

  // What the look at a file read before answers from now on; with kAsIs it
  // is a kStat operation, which FailOn can fail. Until set: kFails.
  void AnswerStats(StatAnswer answer) { stat_answer_ = answer; }
  // How long the run waits for a lock another holds, from now on (ms).
  void set_lock_wait_ms(int ms) { lock_wait_ms_ = ms; }

  bool Fails(FileOp op, std::string_view dos_path) override;
  StatAnswer AnswerStat(std::string_view dos_path) override;
  int error() const override { return error_; }
  int LockWaitMs(int wait_ms) override { return lock_wait_ms_ < 0 ? wait_ms : lock_wait_ms_; }

 private:
  struct Fault {
    FileOp op;
    int countdown;
    std::string path_part;
    int error;
  };
  struct Hook {
    FileOp op;
    int countdown;
    std::string path_part;
    std::function<void()> run;
  };
  std::vector<Fault> faults_;
  std::vector<Hook> hooks_;
  long fail_at_operation_ = 0;
  long operations_ = 0;
  bool recording_ = false;
  int error_ = 0;
  StatAnswer stat_answer_ = StatAnswer::kFails;
  // The program's own wait while negative.
  int lock_wait_ms_ = -1;
  std::vector<FileOperation> recorded_;
};

}  // namespace zelvane

#endif  // ZELVANE_TESTING_FAULT_SCRIPT_H_
