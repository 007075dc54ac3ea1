// The run driver: one whole run of the program, in-process.
#ifndef ZELVANE_MAIN_RUN_H_
#define ZELVANE_MAIN_RUN_H_

#include <functional>
#include <streambuf>
#include <string>
#include <vector>

namespace zelvane {

class Console;
class Files;
class Heap;

// What a run says on standard error before anything else, ending with status
// 2 (kCommandBadUsage): an unknown "--" word, or the list screen without a
// terminal on standard input and output. Empty when the run goes on; the
// commands, the usage and the version need no terminal.
std::string StartRefusal(const std::vector<std::string>& args, bool input_is_terminal,
                         bool output_is_terminal);

// A command for scripts, its data written to `out` and its messages to `err`.
// Data goes out raw to a file or a pipe; to a terminal (`out_is_terminal`),
// the terminal's controls in the locale's set show as '?'. `out_error` gives
// the system's reason when `out` could not be written.
int RunCommandOn(const std::vector<std::string>& args, Files& files, Heap& heap,
                 std::streambuf* out, std::streambuf* err, bool out_is_terminal,
                 const std::string& locale_codeset,
                 const std::function<int()>& out_error = nullptr);

// args are the command-line parameters after the program name. Runtime errors
// are added to *err, a line each, and so is a terminal's refusal to be set up
// for the list, which ends the run before anything else with status 2.
// Returns the exit code.
int RunZelvane(const std::vector<std::string>& args, Console& console, Files& files, Heap& heap,
               std::string* err);

}  // namespace zelvane

#endif  // ZELVANE_MAIN_RUN_H_
