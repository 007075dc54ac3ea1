// One value for a failure, from the file layer up to the exit: what failed
// (a fatal code of the run, or none), the file it concerns, and the system's
// reason. The file layer fills in the file and the reason; the run adds the
// code when it reports it.
#ifndef ZELVANE_PROCESS_FAILURE_H_
#define ZELVANE_PROCESS_FAILURE_H_

#include <string>

namespace zelvane {

struct Failure {
  // The run's FatalCode (or a control-file ReadResult, as the run says); 0
  // while no code was given.
  int code = 0;
  // The file as the run names it: a DOS path as written.
  std::string file;
  // An errno value; 0 when the system gave no reason (a fault of a test's
  // plan, a file of the wrong kind).
  int error = 0;
  // The output file the reason is about, when it is not the one the code
  // names (an older backup that could not move back); empty for that one.
  std::string output = {};
};

}  // namespace zelvane

#endif  // ZELVANE_PROCESS_FAILURE_H_
