// The commands for scripts and cron jobs: --list, --dead and
// --delete TAG... [--dry-run]. They need no terminal and never wait for a key:
// data goes to `out`, messages to `err`, and the exit status tells how it went.
#ifndef ZELVANE_COMMANDS_COMMANDS_H_
#define ZELVANE_COMMANDS_COMMANDS_H_

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace zelvane {

class Files;
class Heap;

enum CommandStatus {
  kCommandDone = 0,
  kCommandTagNotFound = 1,
  kCommandBadUsage = 2,
  kCommandFileFailed = 3,
  // Another run is changing the areas file: try again later.
  kCommandBusy = 4,
};

// Whether the first parameter names a command; only the first one decides.
bool IsCommand(const std::vector<std::string>& args);
// Runs the command that args[0] names, with the parameters after it as its
// arguments. Returns a CommandStatus. With a Charset in zelvane.ctl, `out`
// and `err` get text in `locale_codeset` (nl_langinfo(CODESET)'s name; the C
// locale's, or none, for the files' own bytes), and the tags are read in it.
// `out_error`, when given, tells the system's reason (an errno value) of a
// write to `out` that failed.
int RunCommand(const std::vector<std::string>& args, Files& files, Heap& heap, std::ostream& out,
               std::ostream& err, const std::string& locale_codeset = "",
               const std::function<int()>& out_error = nullptr);

}  // namespace zelvane

#endif  // ZELVANE_COMMANDS_COMMANDS_H_
