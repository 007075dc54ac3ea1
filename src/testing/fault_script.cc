/*
 * Matches each file operation against the queued hooks, then the planned faults, to decide whether
 * it fails. An entry's countdown starts when it is added and falls only on operations it matches.
 * At zero the entry is erased, so it acts once.
 */
#include "testing/fault_script.h"

#include <utility>

namespace zelvane {

void FaultScript::FailOn(FileOp op, int nth, std::string path_part, int error) {
  faults_.push_back(Fault{op, nth, std::move(path_part), error});
}

void FaultScript::Before(FileOp op, int nth, std::string path_part, std::function<void()> hook) {
  hooks_.push_back(Hook{op, nth, std::move(path_part), std::move(hook)});
}

bool FaultScript::Fails(FileOp op, std::string_view dos_path) {
  for (auto it = hooks_.begin(); it != hooks_.end(); ++it) {
    if (it->op != op || dos_path.find(it->path_part) == std::string_view::npos) continue;
    if (--it->countdown == 0) {
      // Taken out and erased before it runs: a hook may itself add hooks or cause file operations,
      // which would invalidate the iterator.
      const std::function<void()> run = std::move(it->run);
      hooks_.erase(it);
      run();
      break;
    }
  }
  ++operations_;
  if (recording_) recorded_.push_back(FileOperation{op, std::string(dos_path)});
  bool fail = operations_ == fail_at_operation_;
  error_ = 0;
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    if (it->op != op || dos_path.find(it->path_part) == std::string_view::npos) continue;
    // The break leaves later entries uncounted, so two equal faults with nth 1 fail the first and
    // second matching calls.
    if (--it->countdown == 0) {
      error_ = it->error;
      faults_.erase(it);
      fail = true;
      break;
    }
  }
  return fail;
}

StatAnswer FaultScript::AnswerStat(std::string_view dos_path) {
  // A fixed answer skips Fails: such a look is neither counted nor recorded.
  if (stat_answer_ != StatAnswer::kAsIs) return stat_answer_;
  return Fails(FileOp::kStat, dos_path) ? StatAnswer::kFails : StatAnswer::kAsIs;
}

}  // namespace zelvane
