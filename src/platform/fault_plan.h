// The seam through which tests fail file operations: the file services ask a
// plan, when they were given one, before each operation. The program runs
// without a plan.
#ifndef ZELVANE_PLATFORM_FAULT_PLAN_H_
#define ZELVANE_PLATFORM_FAULT_PLAN_H_

#include <string_view>

namespace zelvane {

enum class FileOp {
  kOpen,
  kCreate,
  kRead,
  kEof,
  kWrite,
  kClose,
  kErase,
  kRename,
  kList,
  // A lock that the file system refuses.
  kLock,
  // The look at a file's key before it is replaced.
  kStat,
  kSync,
};

class FaultPlan {
 public:
  virtual ~FaultPlan() = default;
  // True when this operation on this DOS path is to fail.
  virtual bool Fails(FileOp op, std::string_view dos_path) = 0;
};

}  // namespace zelvane

#endif  // ZELVANE_PLATFORM_FAULT_PLAN_H_
