// End-to-end test support: the built program run on files alone, with no
// terminal at all (a session of its own, standard input, output and error on
// files), as cron runs it.
#ifndef ZELVANE_TESTING_PROGRAM_H_
#define ZELVANE_TESTING_PROGRAM_H_

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace zelvane {

struct ProgramRun {
  // The program's path and its parameters.
  std::vector<std::string> argv;
  std::string work_dir;
  // Files for standard input (read), output and error (written afresh).
  std::string in;
  std::string out;
  std::string err;
  // RLIMIT_FSIZE in bytes for the program; negative for none.
  long file_size_limit = -1;
  // A descriptor the child reads one byte from before it becomes the
  // program, so that runs started one after another begin together; -1 for
  // none. It should be close-on-exec.
  int gate = -1;
};

// The exit status, 128 + the signal's number when a signal ended the
// program, -1 when it could not be run.
int RunProgram(const ProgramRun& run);
// The same in two steps, for runs side by side: the child's process id (-1
// when it could not be made), then its exit status as RunProgram gives it.
pid_t StartProgram(const ProgramRun& run);
int WaitProgram(pid_t pid);

// Every file under a folder, by its path relative to it, with its bytes: what
// a run that must change nothing leaves as it found.
using Tree = std::map<std::string, std::string>;
Tree TreeOf(const std::string& dir);

}  // namespace zelvane

#endif  // ZELVANE_TESTING_PROGRAM_H_
